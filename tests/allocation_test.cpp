// Counts the allocations of the conversions: reading allocates nothing when
// it succeeds, writing only the returned text, and a refused text only the
// error's message. A binary of its own, since it replaces operator new.
#include <gtest/gtest.h>

#include <cstdlib>
#include <new>
#include <string>

#include "pirwen/number_text.h"

namespace {
long g_allocations = 0;
}

void* operator new(std::size_t size) {
    ++g_allocations;
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

template <class F>
long AllocationsOf(F&& f) {
    const long before = g_allocations;
    f();
    return g_allocations - before;
}

TEST(Allocations, ReadingSucceedsWithoutAllocating) {
    for (const char* text : {"12", "  -0.333333333333333e-12  ", "1E4000", "3.14159265358979323846264338327950288",
                             "0000000000000000000000000000000000000001"}) {
        EXPECT_EQ(AllocationsOf([&] { pirwen::ParseNumber(text); }), 0) << text;
    }
}

TEST(Allocations, WritingAllocatesOnlyTheReturnedText) {
    std::string text;
    // 23 characters exceed the short-string buffer: one allocation.
    EXPECT_EQ(AllocationsOf([&] { text = pirwen::FormatNumber(pirwen::Widen(-1.23456789012345E-300)); }), 1);
    EXPECT_EQ(text, "-1.23456789012345E-300");
    EXPECT_EQ(AllocationsOf([&] { text = pirwen::FormatNumber(pirwen::Widen(12.0)); }), 0);
}

TEST(Allocations, ARefusedTextAllocatesOnlyTheMessage) {
    const std::string text(100, 'x');
    EXPECT_EQ(AllocationsOf([&] {
                  try {
                      pirwen::ParseNumber(text);
                  } catch (const pirwen::EConvertError&) {
                  }
              }),
              1);
}

}  // namespace
