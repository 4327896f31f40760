// Reading a long log and drawing it, as tallyvolt-plot does: 100,000 data
// lines of two meters, in the default layout and as CSV with decimal
// commas. The counter svg_bytes is the size of the chart.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>

#include "logreader.h"
#include "svgchart.h"

namespace {

constexpr int LINES = 100000;

// Ten lines a second: a slow ramp with noise, and a reading that steps.
std::string longLog(bool bCsv)
{
    std::string log = bCsv ? "Zeit;COM3 (V);COM7 (kOhm);\n"
                           : "Start am 5.3.2024 um 09:05:07 Uhr\nNr.\tZeit\t\tCOM3 [V]\tCOM7 [kOhm]\t\n";
    char sLine[96];
    for (int i = 0; i < LINES; ++i) {
        const int iSeconds = i / 10;
        const double dVolts = 1.0 + i * 1e-5 + 0.01 * std::sin(i * 0.7);
        const double dOhms = 1.0 + (i / 3000 % 3) * 0.5;
        if (bCsv) {
            std::snprintf(sLine, sizeof sLine, "%02d:%02d:%02d;%.3f;%.3f;\n", 9 + iSeconds / 3600,
                          iSeconds / 60 % 60, iSeconds % 60, dVolts, dOhms);
            for (char* p = sLine; *p; ++p) {
                if (*p == '.')
                    *p = ',';
            }
        } else {
            std::snprintf(sLine, sizeof sLine, "%d\t%02d:%02d:%02d\t%5.4g\t\t%5.4g\t\t\n", i + 1,
                          iSeconds / 3600, iSeconds / 60 % 60, iSeconds % 60, dVolts, dOhms);
        }
        log += sLine;
    }
    return log;
}

void readAndDraw(benchmark::State& state)
{
    const std::string log = longLog(state.range(0) == 1);
    size_t nSvg = 0;
    for (auto _ : state) {
        const PlotLog plotLog = readLog(log, "bench.txt");
        std::ostringstream svg;
        writeSvg(svg, plotLog, "bench.txt");
        nSvg = svg.str().size();
        benchmark::DoNotOptimize(nSvg);
    }
    state.counters["lines"] = LINES;
    state.counters["log_bytes"] = static_cast<double>(log.size());
    state.counters["svg_bytes"] = static_cast<double>(nSvg);
    state.SetItemsProcessed(state.iterations() * LINES);
}

}  // namespace

// 0: the default layout, 1: CSV with decimal commas
BENCHMARK(readAndDraw)->ArgName("csv")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
