// Replays the golden vectors of tests/vectors/, written by the exact
// reference model tools/reference.py, through the real core. Each file's
// first differing line is named with what the core gave instead.
#include <gtest/gtest.h>

#include <string>

#include "vector_replay.h"

namespace {

namespace vectors = pirwen::test::vectors;

class Vectors : public testing::TestWithParam<const char*> {};

TEST_P(Vectors, TheCoreGivesEveryLine) {
    const auto lines = vectors::ReadLines(GetParam());
    ASSERT_FALSE(lines.empty()) << GetParam() << " is missing or holds no vector";
    const char saved = pirwen::DecimalSeparator();
    vectors::Tape tape;
    int differing = 0;
    for (const auto& [number, line] : lines) {
        const std::string got = vectors::Replay(vectors::Fields(line), tape, [](auto&& call) { call(); });
        if (got != line && differing++ == 0)
            ADD_FAILURE() << GetParam() << ":" << number << " is the first line that differs\n  expected " << line
                          << "\n  the core " << got;
    }
    pirwen::SetDecimalSeparator(saved);
    EXPECT_EQ(differing, 0) << "lines that differ in " << GetParam();
}

INSTANTIATE_TEST_SUITE_P(Files, Vectors, testing::ValuesIn(vectors::kFiles),
                         [](const testing::TestParamInfo<const char*>& info) {
                             std::string name = info.param;
                             return name.substr(0, name.find('.'));
                         });

}  // namespace
