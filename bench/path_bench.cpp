// The core's conversions and keys, for the core this file is built for: it
// is compiled once against the product's core (integer) and, on x86, once
// against the x87 reference core, and each registers its benchmarks under
// its core's name, so that one run times both.
#include <benchmark/benchmark.h>

#include <string>

#include "items.h"
#include "pirwen/calc_core.h"
#include "pirwen/number_text.h"
#include "test_support.h"

namespace bench {
namespace PIRWEN_PATH {
namespace {

using pirwen::Extended;

#define PIRWEN_STRINGIFY_(x) #x
#define PIRWEN_STRINGIFY(x) PIRWEN_STRINGIFY_(x)
const std::string kPath = PIRWEN_STRINGIFY(PIRWEN_PATH);

// The value in this path's type, built from its bits.
Extended ToExtended(Value v) { return pirwen::test::Exact(v.significand, v.exponent, v.negative); }

using pirwen::test::SameBits;

void ParseNumberGroup(benchmark::State& state, const Group& group) {
    for (const Item& item : group.items)
        if (!SameBits(pirwen::ParseNumber(item.text), ToExtended(item.value)))
            return state.SkipWithError((std::string("wrong value for ") + item.text).c_str());
    for (auto _ : state)
        for (const Item& item : group.items) benchmark::DoNotOptimize(pirwen::ParseNumber(item.text));
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(group.items.size()));
}

void FormatNumberGroup(benchmark::State& state, const Group& group) {
    std::vector<Extended> values;
    for (const Item& item : group.items) {
        values.push_back(ToExtended(item.value));
        if (pirwen::FormatNumber(values.back()) != item.shown)
            return state.SkipWithError((std::string("wrong text for ") + item.text).c_str());
    }
    for (auto _ : state)
        for (const Extended& value : values) benchmark::DoNotOptimize(pirwen::FormatNumber(value));
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(values.size()));
}

// The digit loop past the 19th digit: "1" followed by state.range(0) - 1
// further digits and no exponent.
void ParseNumberDigits(benchmark::State& state) {
    std::string text = "1";
    while (text.size() < static_cast<std::size_t>(state.range(0))) text += "234567890"[text.size() % 9];
    for (auto _ : state) benchmark::DoNotOptimize(pirwen::ParseNumber(text));
    state.counters["digits"] = static_cast<double>(text.size());
}

// A key pressed with each item's text in the display, after setup.
template <std::size_t N>
void PressKeyItems(benchmark::State& state, pirwen::TCalcKey key, const Item (&items)[N], bool addPending) {
    pirwen::TCalcCore core;
    auto prepare = [&] {
        if (addPending) core.PressKey(pirwen::TCalcKey::ckAdd, "12");
    };
    prepare();
    for (const Item& item : items)
        if (core.PressKey(key, item.text) != item.shown)
            return state.SkipWithError((std::string("wrong text for ") + item.text).c_str());
    for (auto _ : state)
        for (const Item& item : items) benchmark::DoNotOptimize(core.PressKey(key, item.text));
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(N));
}

// One ParseNumber and one FormatNumber of the "=" items' texts and results.
void ParseAndFormat(benchmark::State& state) {
    const Extended first = ToExtended(Bits(12, 0));
    for (auto _ : state)
        for (const Item& item : kEqualsItems) {
            benchmark::DoNotOptimize(pirwen::ParseNumber(item.text));
            benchmark::DoNotOptimize(pirwen::FormatNumber(pirwen::Add(first, ToExtended(item.value))));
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
        if (!SameBits(pirwen::ParseNumber(text), pirwen::kExtendedZero))
            return state.SkipWithError("10 MB of zeros is not 0");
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

}  // namespace

void RegisterPathBenchmarks() {
    const std::string tag = "[" + kPath + "]/";
    for (const Group& group : kReadGroups)
        benchmark::RegisterBenchmark(("ParseNumber" + tag + group.name).c_str(), ParseNumberGroup, group);
    for (const auto* groups : {&kReadGroups, &kValueOnlyGroups})
        for (const Group& group : *groups)
            benchmark::RegisterBenchmark(("FormatNumber" + tag + group.name).c_str(), FormatNumberGroup, group);
    for (const int digits : {19, 100, 1000})
        benchmark::RegisterBenchmark(("ParseNumber" + tag + "digits").c_str(), ParseNumberDigits)->Arg(digits);
    benchmark::RegisterBenchmark(("PressKey" + tag + "equals_short").c_str(), [](benchmark::State& state) {
        PressKeyItems(state, pirwen::TCalcKey::ckEquals, kEqualsItems, true);
    });
    benchmark::RegisterBenchmark(("PressKey" + tag + "square_root").c_str(), [](benchmark::State& state) {
        PressKeyItems(state, pirwen::TCalcKey::ckSquareRoot, kSquareRootItems, false);
    });
    benchmark::RegisterBenchmark(("ParseNumber+FormatNumber" + tag + "equals_short").c_str(), ParseAndFormat);
    benchmark::RegisterBenchmark(("ParseNumber" + tag + "huge_text").c_str(), ParseNumberHugeText)
        ->Arg(0)
        ->Arg(1)
        ->Unit(benchmark::kMillisecond);
}

}  // namespace PIRWEN_PATH
}  // namespace bench
