// Expanding the default header and data line, as start-up and the
// measurement loop do: into one stream, rewound before each line, with the
// real clock; and formatting one number.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <list>
#include <sstream>

#include "comport.h"
#include "meter.h"
#include "formattednumber.h"
#include "frameencoder.h"
#include "linetemplate.h"
#include "runsettings.h"

namespace {

// Meters on ports 1 to n, each with a frame captured. The ports only carry
// their numbers for #p: they are opened in a folder that does not exist,
// which fails without touching any device.
struct Meters {
    explicit Meters(int n)
    {
        setenv("TALLYVOLT_PORTS", "/nonexistent/tallyvolt-bench-ports", 1);
        const Display displays[] = {
            {"1.5", "V", "DC", ""},
            {"0.154", "A", "AC", "Auto"},
            {"-12.34", "mV", "DC", "hold"},
            {"1.234", "kOhm", "", ""},
        };
        for (int i = 0; i < n; ++i) {
            ports.emplace_back();
            ports.back().open(i + 1);
            meters.emplace_back();
            meters.back().connect(ports.back());
            meters.back().setFrame(encodeFrame(displays[i % 4]).data());
            meters.back().setStarttime(systemClock());
            list.push_back(&meters.back());
        }
    }
    std::list<ComPort> ports;
    std::list<Meter> meters;
    MeterList list;
};

void expand(benchmark::State& state, const char* pTemplate)
{
    Meters meters(static_cast<int>(state.range(0)));
    const LineTimes times = TemplateClocks().now();
    for (auto _ : state) {
        const RenderedLine line = renderLine(pTemplate, meters.list.begin(), meters.list.end(), times);
        benchmark::DoNotOptimize(line.sText.data());
    }
    state.SetItemsProcessed(state.iterations());
}

void header(benchmark::State& state)
{
    expand(state, DEFAULT_HEADER_FORMAT);
}

void dataLine(benchmark::State& state)
{
    expand(state, DEFAULT_LINE_FORMAT);
}

// The number of a #v with the default line's format.
void formattedNumber(benchmark::State& state)
{
    FormattedNumber number;
    number.setFormat("5");
    const double values[] = {1.5, -12.34, 0.154, 1234.0};
    std::size_t i = 0;
    for (auto _ : state) {
        number(values[i++ & 3]);
        benchmark::DoNotOptimize(number.str());
    }
}

} // namespace

BENCHMARK(header)->ArgName("meters")->Arg(1)->Arg(8);
BENCHMARK(dataLine)->ArgName("meters")->Arg(1)->Arg(8);
BENCHMARK(formattedNumber);
