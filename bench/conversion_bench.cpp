// Reading and writing numbers by kind of display text, each kind against the
// C library on the same items. Every item's value and text are written down
// independently (tools/reference.py for the values) and checked once,
// outside the timed loops, before anything is measured.
//
// Unless told otherwise, the repetitions run randomly interleaved, nine of
// them, so that each ratio compares medians taken in one run under the same
// conditions; bench/ratios.py turns the JSON output into the ratio table.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "pirwen/calc_core.h"
#include "pirwen/number_text.h"

namespace {

using pirwen::Extended;

struct Item {
    const char* text;   // a display text
    Extended value;     // what ParseNumber must give for it
    const char* shown;  // what FormatNumber must write for that value
};

struct Group {
    const char* name;
    std::vector<Item> items;
};

// The kinds of display text. The last two groups are values only: texts are
// given for reference, but only FormatNumber runs on them.
const std::vector<Group> kReadGroups = {
    {"short_integers",
     {{"12", 0xC000000000000000p-60L, "12"},
      {"7", 0xE000000000000000p-61L, "7"},
      {"65536", 0x8000000000000000p-47L, "65536"},
      {"100", 0xC800000000000000p-57L, "100"},
      {"42", 0xA800000000000000p-58L, "42"},
      {"3", 0xC000000000000000p-62L, "3"},
      {"2024", 0xFD00000000000000p-53L, "2024"},
      {"99", 0xC600000000000000p-57L, "99"}}},
    {"15_digit_results",
     {{"0.333333333333333", 0xAAAAAAAAAAAA7AA1p-65L, "0.333333333333333"},
      {"3.14159265358979", 0xC90FDAA2216887DEp-62L, "3.14159265358979"},
      {"1.4142135623731", 0xB504F333F9DF16E7p-63L, "1.4142135623731"},
      {"0.142857142857143", 0x924924924924BB76p-66L, "0.142857142857143"},
      {"123456.789012345", 0xF12064FE5B44F528p-47L, "123456.789012345"},
      {"2.71828182845905", 0xADF85458A2BBA070p-62L, "2.71828182845905"},
      {"-0.666666666666667", -0xAAAAAAAAAAAAC2B0p-64L, "-0.666666666666667"}}},
    {"scientific",
     {{"1.5E-7", 0xA10FAFA06C1BB20Dp-86L, "1.5E-7"},
      {"6.02214076E23", 0xFF0C2E52BE28B98Cp+15L, "6.02214076E23"},
      {"1.23456789012345E-300", 0xD3A7F0E0F446F9F3p-1060L, "1.23456789012345E-300"},
      {"9.95E-265", 0x805550EF88B5F4ADp-940L, "9.95E-265"},
      {"1E21", 0xD8D726B7177A8000p+6L, "1E21"},
      {"-9.87654321E-8", -0xD418DED99F04E0F6p-87L, "-9.87654321E-8"},
      {"1.79769313486232E308", 0x8000000000005204p+961L, "1.79769313486232E308"},
      {"4.94065645841247E-324", 0x800000000000213Dp-1137L, "4.94065645841247E-324"}}},
    {"20_plus_digits",
     {{"12345678901234567890123", 0xA750AD939D9C5091p+10L, "1.23456789012346E22"},
      {"3.14159265358979323846264338", 0xC90FDAA22168C235p-62L, "3.14159265358979"},
      {"0.1234567890123456789012345", 0xFCD6E9BA37B2F8E1p-67L, "0.123456789012346"},
      {"98765432109876543210", 0xAB54A9A71CA4CFDDp+3L, "9.87654321098765E19"},
      {"-2.718281828459045235360287471352", -0xADF85458A2BB4A9Bp-62L, "-2.71828182845905"}}},
    {"beyond_double_range",
     {{"1E4000", 0xD1BA8323FE558C62p+13224L, "1E4000"},
      {"1.5E-1000", 0xC9CFDA4CFCED1E9Bp-3385L, "1.5E-1000"},
      {"2.44100862400528E-647", 0xFFFFFFFFFFFFEEB2p-2212L, "2.44100862400528E-647"},
      {"1E600", 0x8EB39714297EFB27p+1930L, "1E600"},
      {"-3.7E-4500", -0x942B3926E05A2D09p-15010L, "-3.7E-4500"},
      {"1.18973149535723E4932", 0xFFFFFFFFFFFF9518p+16320L, "1.18973149535723E4932"},
      {"2.02402253307311E323", 0x80000000000043EFp+1011L, "2.02402253307311E323"}}},
};

const std::vector<Group> kValueOnlyGroups = {
    // Results of the unary keys, all 64 significand bits in use.
    {"extended_results",
     {{"1/3", 0xAAAAAAAAAAAAAAABp-65L, "0.333333333333333"},
      {"sqrt 2", 0xB504F333F9DE6484p-63L, "1.4142135623731"},
      {"10/7", 0xB6DB6DB6DB6DB6DBp-63L, "1.42857142857143"}}},
    // What "=" shows: a double register widened.
    {"double_registers",
     {{"0.1", 0.1, "0.1"},
      {"0.1 + 0.2", 0.1 + 0.2, "0.3"},
      {"2/3", 2.0 / 3.0, "0.666666666666667"},
      {"largest double", 0x1.fffffffffffffp1023, "1.79769313486232E308"},
      {"2^-1074", 0x1p-1074, "4.94065645841247E-324"},
      {"1.000000000000145", 1.000000000000145, "1.00000000000015"},
      {"12345.678", 12345.678, "12345.678"}}},
};

bool SameBits(Extended a, Extended b) {
    const auto x = pirwen::Decompose(a), y = pirwen::Decompose(b);
    return x.significand == y.significand && x.biasedExponent == y.biasedExponent && x.negative == y.negative;
}

// Each iteration converts every item of the group once; the reported time
// is per item.
template <class Convert>
void ForEachItem(benchmark::State& state, const Group& group, Convert convert) {
    for (auto _ : state)
        for (const Item& item : group.items) convert(item);
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(group.items.size()));
}

void ParseNumberGroup(benchmark::State& state, const Group& group) {
    for (const Item& item : group.items)
        if (!SameBits(pirwen::ParseNumber(item.text), item.value))
            return state.SkipWithError((std::string("wrong value for ") + item.text).c_str());
    ForEachItem(state, group, [](const Item& item) {
        benchmark::DoNotOptimize(pirwen::ParseNumber(item.text));
    });
}

void StrtoldGroup(benchmark::State& state, const Group& group) {
    ForEachItem(state, group, [](const Item& item) {
        benchmark::DoNotOptimize(std::strtold(item.text, nullptr));
    });
}

void FormatNumberGroup(benchmark::State& state, const Group& group) {
    for (const Item& item : group.items)
        if (pirwen::FormatNumber(item.value) != item.shown)
            return state.SkipWithError((std::string("wrong text for ") + item.text).c_str());
    ForEachItem(state, group, [](const Item& item) {
        benchmark::DoNotOptimize(pirwen::FormatNumber(item.value));
    });
}

void SnprintfGroup(benchmark::State& state, const Group& group) {
    ForEachItem(state, group, [](const Item& item) {
        char buffer[64];
        benchmark::DoNotOptimize(std::snprintf(buffer, sizeof buffer, "%.15Lg", item.value));
        benchmark::ClobberMemory();
    });
}

// The digit loop past the 19th digit: "1" followed by state.range(0) - 1
// further digits and no exponent. The cost per digit is the slope between
// two lengths; the 19-digit text is the base.
void ParseNumberDigits(benchmark::State& state) {
    std::string text = "1";
    while (text.size() < static_cast<std::size_t>(state.range(0))) text += "234567890"[text.size() % 9];
    for (auto _ : state) benchmark::DoNotOptimize(pirwen::ParseNumber(text));
    state.counters["digits"] = static_cast<double>(text.size());
}

void StrtoldDigits(benchmark::State& state) {
    std::string text = "1";
    while (text.size() < static_cast<std::size_t>(state.range(0))) text += "234567890"[text.size() % 9];
    for (auto _ : state) benchmark::DoNotOptimize(std::strtold(text.c_str(), nullptr));
}

// "=" with "+" pending on short numbers, against one ParseNumber and one
// FormatNumber of the same texts and results.
const Item kEqualsItems[] = {
    {"3", 0xC000000000000000p-62L, "15"},
    {"7", 0xE000000000000000p-61L, "19"},
    {"42", 0xA800000000000000p-58L, "54"},
    {"100", 0xC800000000000000p-57L, "112"},
};
constexpr Extended kEqualsFirst = 12;

void PressKeyEquals(benchmark::State& state) {
    pirwen::TCalcCore core;
    core.PressKey(pirwen::TCalcKey::ckAdd, "12");
    for (const Item& item : kEqualsItems)
        if (core.PressKey(pirwen::TCalcKey::ckEquals, item.text) != item.shown)
            return state.SkipWithError((std::string("wrong text for 12 + ") + item.text).c_str());
    for (auto _ : state)
        for (const Item& item : kEqualsItems)
            benchmark::DoNotOptimize(core.PressKey(pirwen::TCalcKey::ckEquals, item.text));
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(std::size(kEqualsItems)));
}

void ParseAndFormat(benchmark::State& state) {
    for (auto _ : state)
        for (const Item& item : kEqualsItems) {
            benchmark::DoNotOptimize(pirwen::ParseNumber(item.text));
            benchmark::DoNotOptimize(pirwen::FormatNumber(kEqualsFirst + item.value));
        }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(std::size(kEqualsItems)));
}

// Reading is linear in the text's length: 10 MB of zeros, and of digits that
// overflow, per call.
void ParseNumberHugeText(benchmark::State& state) {
    const bool zeros = state.range(0) == 0;
    const std::string text(10 * 1024 * 1024, zeros ? '0' : '7');
    bool refused = false;
    try {
        if (pirwen::ParseNumber(text) != 0.0L) return state.SkipWithError("10 MB of zeros is not 0");
    } catch (const pirwen::EConvertError&) {
        refused = true;
    }
    if (refused == zeros)
        return state.SkipWithError(zeros ? "10 MB of zeros refused" : "10 MB of nonzero digits accepted");
    for (auto _ : state) {
        try {
            benchmark::DoNotOptimize(pirwen::ParseNumber(text));
        } catch (const pirwen::EConvertError& error) {
            benchmark::DoNotOptimize(error.Message().size());
        }
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}

void RegisterAll() {
    for (const Group& group : kReadGroups) {
        const std::string name = group.name;
        benchmark::RegisterBenchmark(("ParseNumber/" + name).c_str(), ParseNumberGroup, group);
        benchmark::RegisterBenchmark(("strtold/" + name).c_str(), StrtoldGroup, group);
    }
    for (const auto* groups : {&kReadGroups, &kValueOnlyGroups})
        for (const Group& group : *groups) {
            const std::string name = group.name;
            benchmark::RegisterBenchmark(("FormatNumber/" + name).c_str(), FormatNumberGroup, group);
            benchmark::RegisterBenchmark(("snprintf/" + name).c_str(), SnprintfGroup, group);
        }
    for (const int digits : {19, 100, 1000}) {
        benchmark::RegisterBenchmark("ParseNumber/digits", ParseNumberDigits)->Arg(digits);
        benchmark::RegisterBenchmark("strtold/digits", StrtoldDigits)->Arg(digits);
    }
    benchmark::RegisterBenchmark("PressKey/equals_short", PressKeyEquals);
    benchmark::RegisterBenchmark("ParseNumber+FormatNumber/equals_short", ParseAndFormat);
    benchmark::RegisterBenchmark("ParseNumber/huge_text", ParseNumberHugeText)
        ->Arg(0)
        ->Arg(1)
        ->Unit(benchmark::kMillisecond);
}

}  // namespace

int main(int argc, char** argv) {
    // Interleaved repetitions by default; any flag given on the command line
    // comes later and wins.
    std::vector<char*> args(argv, argv + argc);
    char interleave[] = "--benchmark_enable_random_interleaving=true";
    char repetitions[] = "--benchmark_repetitions=9";
    char aggregates[] = "--benchmark_report_aggregates_only=true";
    args.insert(args.begin() + 1, {interleave, repetitions, aggregates});
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 1;
    RegisterAll();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
