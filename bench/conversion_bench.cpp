// Reading and writing numbers by kind of display text, on the product's
// integer arithmetic and, on x86, on the same core built over the x87 unit
// as the reference, each kind against the C library on the same items. Every item's value and text are written down
// independently (tools/reference.py for the values) and checked once,
// outside the timed loops, before anything is measured.
//
// Unless told otherwise, the repetitions run randomly interleaved, nine of
// them, so that each ratio compares medians taken in one run under the same
// conditions; bench/ratios.py turns the JSON output into the ratio table.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "items.h"
#include "path_bench.h"

namespace bench {
namespace {

template <class Convert>
void ForEachItem(benchmark::State& state, const Group& group, Convert convert) {
    for (auto _ : state)
        for (const Item& item : group.items) convert(item);
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(group.items.size()));
}

void StrtoldGroup(benchmark::State& state, const Group& group) {
    ForEachItem(state, group, [](const Item& item) { benchmark::DoNotOptimize(std::strtold(item.text, nullptr)); });
}

void SnprintfGroup(benchmark::State& state, const Group& group) {
    std::vector<long double> values;
    for (const Item& item : group.items) values.push_back(ToLongDouble(item.value));
    for (auto _ : state)
        for (long double value : values) {
            char buffer[64];
            benchmark::DoNotOptimize(std::snprintf(buffer, sizeof buffer, "%.15Lg", value));
            benchmark::ClobberMemory();
        }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(values.size()));
}

void StrtoldDigits(benchmark::State& state) {
    std::string text = "1";
    while (text.size() < static_cast<std::size_t>(state.range(0))) text += "234567890"[text.size() % 9];
    for (auto _ : state) benchmark::DoNotOptimize(std::strtold(text.c_str(), nullptr));
}

void RegisterAll() {
#if defined(PIRWEN_BENCH_X87)
    x87::RegisterPathBenchmarks();
#endif
    integer::RegisterPathBenchmarks();
    for (const Group& group : kReadGroups)
        benchmark::RegisterBenchmark((std::string("strtold/") + group.name).c_str(), StrtoldGroup, group);
    for (const auto* groups : {&kReadGroups, &kValueOnlyGroups})
        for (const Group& group : *groups)
            benchmark::RegisterBenchmark((std::string("snprintf/") + group.name).c_str(), SnprintfGroup, group);
    for (const int digits : {19, 100, 1000}) benchmark::RegisterBenchmark("strtold/digits", StrtoldDigits)->Arg(digits);
}

}  // namespace
}  // namespace bench

int main(int argc, char** argv) {
#if defined(PIRWEN_BENCH_X87)
    // The x87 reference core computes under the calculator's control word:
    // 64-bit significand, nearest with ties to even, all exceptions masked.
    const std::uint16_t controlWord = 0x037F;
    __asm__ volatile("fldcw %0" : : "m"(controlWord));
#endif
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
    bench::RegisterAll();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
