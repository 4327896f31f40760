/*
 * Times decoding a captured frame on one reused meter and, separately, encoding a display into a
 * frame.
 */
#include "meter.h"
#include "frameencoder.h"

#include <benchmark/benchmark.h>

namespace {

// Check, time stamp and the four decoding steps, as after every capture.
void decodeFrame(benchmark::State& state)
{
    // Encoded before the timed loop; i++ & 1 picks 0, 1, 0, so keep exactly two entries.
    const Frame frames[] = {
        encodeFrame({"-1.234", "mV", "DC", "Auto hold"}),
        encodeFrame({"0L", "MOhm", "", "Diff Auto RS232 Diode Ton hold Batt"}),
    };
    Meter meter;
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(meter.setFrame(frames[i++ & 1].data()));
        benchmark::DoNotOptimize(meter.value());
    }
}
BENCHMARK(decodeFrame);

void encode(benchmark::State& state)
{
    // Built once, so the loop times encodeFrame alone.
    const Display display{"-1.234", "kOhm", "AC", "Auto hold"};
    for (auto _ : state)
        benchmark::DoNotOptimize(encodeFrame(display));
}
BENCHMARK(encode);

}  // namespace
