// The calculator's work by kind, in batches, for comparing the WebAssembly
// module in a browser with the native build: reading display texts,
// writing values, "=" with "+" pending, and x½. The same source is built as
// a WebAssembly module (timed from JavaScript in Chromium) and as a native
// program (timed here); each batch runs every item of its kind `rounds`
// times, and the caller divides the time by bench_items(kind) * rounds.
#include <cstddef>
#include <string>
#include <vector>

#include "items.h"
#include "pirwen/calc_core.h"
#include "pirwen/number_text.h"
#include "test_support.h"

namespace {

enum Kind { kReading, kWriting, kEquals, kSquareRoot, kKinds };

std::vector<std::string> Texts() {
    std::vector<std::string> texts;
    for (const bench::Group& group : bench::kReadGroups)
        for (const bench::Item& item : group.items) texts.emplace_back(item.text);
    return texts;
}

std::vector<pirwen::Extended> Values() {
    std::vector<pirwen::Extended> values;
    for (const auto* groups : {&bench::kReadGroups, &bench::kValueOnlyGroups})
        for (const bench::Group& group : *groups)
            for (const bench::Item& item : group.items)
                values.push_back(pirwen::test::Exact(item.value.significand, item.value.exponent, item.value.negative));
    return values;
}

const std::vector<std::string> kTexts = Texts();
const std::vector<pirwen::Extended> kValues = Values();
const std::vector<std::string> kShortNumbers = {"12", "7", "3.5", "1024", "0.25", "99", "5", "640"};

volatile std::size_t g_sink;  // keeps the results alive

}  // namespace

extern "C" {

int bench_items(int kind) {
    switch (kind) {
        case kReading: return static_cast<int>(kTexts.size());
        case kWriting: return static_cast<int>(kValues.size());
        case kEquals:
        case kSquareRoot: return static_cast<int>(kShortNumbers.size());
        default: return 0;
    }
}

void bench_run(int kind, int rounds) {
    std::size_t sink = 0;
    pirwen::TCalcCore core;
    for (int r = 0; r < rounds; ++r) {
        switch (kind) {
            case kReading:
                for (const std::string& text : kTexts) sink += pirwen::Decompose(pirwen::ParseNumber(text)).significand & 1;
                break;
            case kWriting:
                for (const pirwen::Extended& value : kValues) sink += pirwen::FormatNumber(value).size();
                break;
            case kEquals:
                for (const std::string& number : kShortNumbers) {
                    core.PressKey(pirwen::TCalcKey::ckAdd, "3");
                    sink += core.PressKey(pirwen::TCalcKey::ckEquals, number).size();
                }
                break;
            case kSquareRoot:
                for (const std::string& number : kShortNumbers)
                    sink += core.PressKey(pirwen::TCalcKey::ckSquareRoot, number).size();
                break;
            default: break;
        }
    }
    g_sink = sink;
}

}  // extern "C"

#ifndef __EMSCRIPTEN__
// The native side: the same batches timed here, medians of 9, ns per item.
#include <algorithm>
#include <chrono>
#include <cstdio>

int main() {
    const char* names[] = {"reading", "writing", "= with + pending", "x½"};
    for (int kind = 0; kind < kKinds; ++kind) {
        int rounds = 1;
        for (;;) {  // a batch of at least 50 ms
            const auto start = std::chrono::steady_clock::now();
            bench_run(kind, rounds);
            if (std::chrono::steady_clock::now() - start >= std::chrono::milliseconds(50)) break;
            rounds *= 2;
        }
        std::vector<double> perItem;
        for (int i = 0; i < 9; ++i) {
            const auto start = std::chrono::steady_clock::now();
            bench_run(kind, rounds);
            const std::chrono::duration<double, std::nano> spent = std::chrono::steady_clock::now() - start;
            perItem.push_back(spent.count() / (static_cast<double>(rounds) * bench_items(kind)));
        }
        std::nth_element(perItem.begin(), perItem.begin() + 4, perItem.end());
        std::printf("%s\t%.1f\n", names[kind], perItem[4]);
    }
}
#endif
