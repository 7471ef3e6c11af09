// Reading and writing numbers, against the C and C++ libraries, on one fixed
// mix of display texts. Each benchmark checks once, outside its timed loop,
// that Pirwen's own results equal values written down independently.
#include <benchmark/benchmark.h>

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "pirwen/calc_core.h"
#include "pirwen/number_text.h"

namespace {

using pirwen::Extended;

struct Sample {
    const char* text;
    Extended value;   // what ParseNumber must give: an exact emulation of its steps
    const char* shown;  // what FormatNumber must write for that value
};

// Short integers, typical results, extreme exponents and long digit strings.
const std::vector<Sample> kMix = {
    {"12", 0xC000000000000000p-60L, "12"},
    {"0.333333333333333", 0xAAAAAAAAAAAA7AA1p-65L, "0.333333333333333"},
    {"1234567.891", 0x96B43F20C49BA5E3p-43L, "1234567.891"},
    {"1.23456789012345E-300", 0xD3A7F0E0F446F9F3p-1060L, "1.23456789012345E-300"},
    {"1E4000", 0xD1BA8323FE558C62p+13224L, "1E4000"},
    {"12345678901234567890123", 0xA750AD939D9C5091p+10L, "1.23456789012346E22"},
    {"-98765.4321e-12", -0xD418DED99F04E0F6p-87L, "-9.87654321E-8"},
    {"3.14159265358979323846264338", 0xC90FDAA22168C235p-62L, "3.14159265358979"},
    {"1E15", 0xE35FA931A0000000p-14L, "1E15"},
    {"0.0001", 0xD1B71758E219652Cp-77L, "0.0001"},
};

bool SameBits(Extended a, Extended b) {
    const auto x = pirwen::Decompose(a), y = pirwen::Decompose(b);
    return x.significand == y.significand && x.biasedExponent == y.biasedExponent && x.negative == y.negative;
}

// Converts the mix's texts (Field = &Sample::text) or values (&Sample::value)
// in turn.
template <auto Field, class Convert>
void RunMix(benchmark::State& state, Convert convert) {
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(convert(kMix[i].*Field));
        if (++i == kMix.size()) i = 0;
    }
    state.SetItemsProcessed(state.iterations());
}

template <class Read>
void ReadMix(benchmark::State& state, Read read) {
    RunMix<&Sample::text>(state, read);
}

template <class Write>
void WriteMix(benchmark::State& state, Write write) {
    RunMix<&Sample::value>(state, write);
}

void BM_ParseNumber(benchmark::State& state) {
    for (const Sample& s : kMix)
        if (!SameBits(pirwen::ParseNumber(s.text), s.value)) {
            state.SkipWithError((std::string("wrong value for ") + s.text).c_str());
            return;
        }
    ReadMix(state, [](const char* text) { return pirwen::ParseNumber(text); });
}

void BM_strtold(benchmark::State& state) {
    ReadMix(state, [](const char* text) { return std::strtold(text, nullptr); });
}

void BM_from_chars(benchmark::State& state) {
    ReadMix(state, [](const char* text) {
        Extended v = 0;
        std::from_chars(text, text + std::strlen(text), v);
        return v;
    });
}

void BM_FormatNumber(benchmark::State& state) {
    for (const Sample& s : kMix)
        if (pirwen::FormatNumber(s.value) != s.shown) {
            state.SkipWithError((std::string("wrong text for ") + s.text).c_str());
            return;
        }
    WriteMix(state, [](Extended v) { return pirwen::FormatNumber(v); });
}

void BM_snprintf(benchmark::State& state) {
    WriteMix(state, [](Extended v) {
        char buffer[64];
        return std::snprintf(buffer, sizeof buffer, "%.15Lg", v);
    });
}

void BM_to_chars(benchmark::State& state) {
    WriteMix(state, [](Extended v) {
        char buffer[64];
        return std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::general, 15).ptr;
    });
}

// "=" with "+" pending: read the display, store, add, store, write the text.
void BM_PressKey_Equals(benchmark::State& state) {
    pirwen::TCalcCore core;
    core.PressKey(pirwen::TCalcKey::ckAdd, "0.1");
    if (core.PressKey(pirwen::TCalcKey::ckEquals, "0.2") != "0.3") {
        state.SkipWithError("0.1 + 0.2 is not shown as 0.3");
        return;
    }
    for (auto _ : state) benchmark::DoNotOptimize(core.PressKey(pirwen::TCalcKey::ckEquals, "1234567.891"));
}

// Reading is linear in the text's length: 10 MB of zeros, and of digits that
// overflow, per call.
void BM_ParseNumber_HugeText(benchmark::State& state) {
    const bool zeros = state.range(0) == 0;
    const std::string text(10 * 1024 * 1024, zeros ? '0' : '7');
    bool refused = false;
    try {
        if (pirwen::ParseNumber(text) != 0.0L) {
            state.SkipWithError("10 MB of zeros is not 0");
            return;
        }
    } catch (const pirwen::EConvertError&) {
        refused = true;
    }
    if (refused == zeros) {
        state.SkipWithError(zeros ? "10 MB of zeros refused" : "10 MB of nonzero digits accepted");
        return;
    }
    for (auto _ : state) {
        try {
            benchmark::DoNotOptimize(pirwen::ParseNumber(text));
        } catch (const pirwen::EConvertError& error) {
            benchmark::DoNotOptimize(error.Message().size());
        }
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}

}  // namespace

BENCHMARK(BM_ParseNumber);
BENCHMARK(BM_strtold);
BENCHMARK(BM_from_chars);
BENCHMARK(BM_FormatNumber);
BENCHMARK(BM_snprintf);
BENCHMARK(BM_to_chars);
BENCHMARK(BM_PressKey_Equals);
BENCHMARK(BM_ParseNumber_HugeText)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
