// Template expansion over one to three meters, at a fixed time.
//
// Input: meter choices, '|', template. Each character before the first '|'
// (at most three count) picks one meter of the table below by its value
// modulo 10, so "012|{#v }" expands "{#v }" over three different meters.
// Without a '|' the whole input is the template, over meter 0.

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <list>
#include <memory>
#include <sstream>
#include <string>

#include "apperror.h"
#include "comport.h"
#include "meter.h"
#include "frameencoder.h"
#include "linetemplate.h"

namespace {

// 5 March 2024, 08:05:07 UTC.
constexpr Millis NOW = 1709625907000LL;

Millis fixedClock()
{
    return NOW;
}

struct MeterChoice {
    Display display;
    time_t tStartBeforeNow;
};

// Start times cover a fresh start, a clock set back (negative elapsed time),
// exactly one year, and an unset start (elapsed time beyond one year).
const MeterChoice METERS[10] = {
    {{"1.5", "V", "DC", ""}, 65},
    {{"0.154", "A", "AC", "Auto"}, 65},
    {{"-12.34", "mV", "DC", "hold"}, 0},
    {{"0L", "MOhm", "", "Auto"}, -5},
    {{"", "", "", ""}, NOW / 1000},
    {{"9999", "Hz", "", ""}, 31536000},
    {{"-0.001", "nF", "", "Diode"}, 400000},
    {{"25", "\xF8" "C", "", ""}, 3600},
    {{"1.234", "kOhm", "", "Batt"}, 86399},
    {{"50.0", "%", "", "Ton"}, 1},
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string input(reinterpret_cast<const char*>(data), size);
    std::string choices = "0";
    std::string::size_type bar = input.find('|');
    if (bar != std::string::npos) {
        choices = input.substr(0, bar);
        input.erase(0, bar + 1);
    }
    if (choices.empty())
        choices = "0";
    if (choices.size() > 3)
        choices.resize(3);

    // Never opened: #p only asks it for its number.
    static ComPort port;
    std::list<Meter> meters;
    MeterList meterList;
    for (char c : choices) {
        const MeterChoice& choice = METERS[static_cast<unsigned char>(c) % 10];
        meters.emplace_back();
        Meter& meter = meters.back();
        meter.connect(port);
        meter.setFrame(encodeFrame(choice.display).data());
        meter.setStarttime(NOW - choice.tStartBeforeNow * 1000);
        meterList.push_back(&meter);
    }

    // The template ends at its first NUL, as a C string does. It gets a
    // block of exactly its size, so that a read past its end shows.
    std::unique_ptr<char[]> pTemplate(new char[input.size() + 1]);
    std::memcpy(pTemplate.get(), input.c_str(), input.size() + 1);
    try {
        const LineTimes times{fixedClock(), fixedClock()};
        const RenderedLine line =
            renderLine(pTemplate.get(), meterList.begin(), meterList.end(), times);
        // Nothing of a template or a reading is a NUL: a text that holds one
        // carries a marker, not what the line shows.
        if (line.sText.find('\0') != std::string::npos)
            std::abort();
        // Rendering takes no running number for good.
        for (const Meter& meter : meters)
            if (meter.nextNumber() != 1)
                std::abort();
    } catch (const AppTextError& error) {
        if (std::strncmp(error.text(), "illegal tag ", 12) != 0)
            std::abort();
    }
    return 0;
}
