// Expanding the default data line, as the measurement loop does once per
// line: into one stream, rewound before each line, with the real clock.

#include <benchmark/benchmark.h>

#include <list>
#include <sstream>

#include "dt9062.h"
#include "frameencoder.h"
#include "linetemplate.h"

namespace {

const char* const DATA_LINE = "#n\t#e\t{#v(5)\t\t}";

void dataLine(benchmark::State& state)
{
    const Display displays[] = {
        {"1.5", "V", "DC", ""},
        {"0.154", "A", "AC", "Auto"},
        {"-12.34", "mV", "DC", "hold"},
        {"1.234", "kOhm", "", ""},
    };
    std::list<Dt9062> meters;
    Dt9062List meterList;
    for (int i = 0; i < state.range(0); ++i) {
        meters.emplace_back();
        meters.back().setFrame(encodeFrame(displays[i % 4]).data());
        meters.back().setStarttime(systemClock());
        meterList.push_back(&meters.back());
    }

    std::ostringstream ss;
    for (auto _ : state) {
        ss.seekp(0);
        parseLine(ss, DATA_LINE, meterList.begin(), meterList.end());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
}

} // namespace

BENCHMARK(dataLine)->ArgName("meters")->Arg(1)->Arg(4);
