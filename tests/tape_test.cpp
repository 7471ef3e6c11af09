// The key-tape syntax that pirwen-keys and the web page's tape address share:
// every key name, every escape in both cases, and the usage errors, against
// literals.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "key_names.h"
#include "pirwen/tape.h"

namespace {

using pirwen::tape::ParseTape;
using pirwen::tape::UsageError;

// Returns a marker instead of failing when the tape is accepted, so that a missing error shows up
// in the caller's comparison as a readable difference.
std::string UsageMessage(std::string_view tape) {
    try {
        ParseTape(tape);
    } catch (const UsageError& error) {
        return error.message;
    }
    return "(no error)";
}

TEST(Tape, EveryKeyHasItsNames) {
    for (const auto& n : pirwen::test::kKeyNames) {
        EXPECT_EQ(pirwen::tape::KeyNamed(n.name), n.key) << n.name;
        // The blank in front and the tab behind check that both separate tokens and that neither
        // gets into the spelling.
        const std::string tape = std::string(" ") + n.name + "\t";  // spellings point into it
        const auto tokens = ParseTape(tape);
        ASSERT_EQ(tokens.size(), 1u) << n.name;
        EXPECT_EQ(tokens[0].key, n.key) << n.name;
        EXPECT_EQ(tokens[0].spelling, n.name);
    }
    // Names match whole and by case, and a token holds one key: "10" and "==" are two presses each
    // and need a blank between them.
    for (const char* notAKey : {"", "x", "X2", "CLEAR", "Sqrt", "sqrt2", "10", "+-", "\xC2\xBD", "1/X", "=="})
        EXPECT_FALSE(pirwen::tape::KeyNamed(notAKey).has_value()) << notAKey;
}

TEST(Tape, EveryByteByItsHexEscapeInEitherCase) {
    for (int byte = 0; byte < 256; ++byte) {
        for (const char* format : {"\"\\x%02X\"", "\"\\x%02x\""}) {
            char tape[16];
            std::snprintf(tape, sizeof tape, format, byte);
            const auto tokens = ParseTape(tape);
            ASSERT_EQ(tokens.size(), 1u) << tape;
            EXPECT_FALSE(tokens[0].key.has_value()) << tape;
            // The length is given explicitly so that byte 0 is compared as a text of one byte;
            // built from a C string it would be empty.
            EXPECT_EQ(tokens[0].text, std::string(1, static_cast<char>(byte))) << tape;
        }
    }
    EXPECT_EQ(ParseTape(R"("a\"b\\c")")[0].text, "a\"b\\c");
    EXPECT_EQ(ParseTape(R"("")")[0].text, "");
    EXPECT_EQ(ParseTape("\"1 2\"")[0].text, "1 2");  // blanks inside a text are the text's
}

TEST(Tape, QuotedTextsReadBackToTheSameBytes) {
    std::string all;
    for (int byte = 0; byte < 256; ++byte) all += static_cast<char>(byte);
    for (const std::string& text : {all, std::string("1E300"), std::string("\"\\\"")}) {
        // The quoted tape is a temporary that ends with this statement, and a token's spelling
        // points into its tape. Only the decoded text may be read afterwards, not the spelling.
        const auto tokens = ParseTape(pirwen::tape::Quoted(text));
        ASSERT_EQ(tokens.size(), 1u);
        EXPECT_EQ(tokens[0].text, text);
    }
}

TEST(Tape, UsageErrorsNameTheTokenAndItsPlace) {
    // Tokens are counted from 1. The message quotes the token with its own escapes, a quote as \"
    // and a backslash as \x5C. For an unknown escape it shows the token only up to the letter
    // after the backslash, so "\x4" and "\xG0" are both shown ending in x, without the digits.
    const struct {
        const char* tape;
        const char* message;
    } cases[] = {
        {"1 foo", "token 2: unknown key \"foo\" (keys are pressed one by one, \"1 2\"; a number can be typed, "
                  "\"\\\"12\\\"\")"},
        {"\"1", "token 1: unterminated quote in \"\\\"1\""},
        {R"(1 "a\q")", R"(token 2: unknown escape in "\"a\x5Cq" (use \", \\ or \xHH))"},
        {R"("\x4")", R"(token 1: unknown escape in "\"\x5Cx" (use \", \\ or \xHH))"},
        {R"("\xG0")", R"(token 1: unknown escape in "\"\x5Cx" (use \", \\ or \xHH))"},
        {"\"1\"2 +", "token 1: a blank must follow the closing quote in \"\\\"1\\\"2\""},
    };
    for (const auto& c : cases) EXPECT_EQ(UsageMessage(c.tape), c.message) << c.tape;
}

// A message shows a token of up to 40 bytes whole, and a longer one cut
// after its 40th byte, with "..." after the quote.
TEST(Tape, UsageErrorsCutANamedTokenAfterItsFortiethByte) {
    const std::string rest = " (keys are pressed one by one, \"1 2\"; a number can be typed, \"\\\"12\\\"\")";
    const std::string forty(40, 'k');
    // Exactly 40 bytes are still shown whole; the 41st in the next check brings the cut.
    EXPECT_EQ(UsageMessage(forty), "token 1: unknown key \"" + forty + "\"" + rest);
    EXPECT_EQ(UsageMessage(forty + "k"), "token 1: unknown key \"" + forty + "\"..." + rest);
    EXPECT_EQ(UsageMessage(std::string(39, 'k')), "token 1: unknown key \"" + std::string(39, 'k') + "\"" + rest);
}

TEST(Tape, SeparatorIsOnePrintableByteThatCannotBeReadAsAnythingElse) {
    for (const char* ok : {".", ",", "'", "_", ";"}) EXPECT_EQ(pirwen::tape::SeparatorNamed(ok), ok[0]);
    // Each refusal has its own reason. A tab is refused as unprintable, not as a blank, and is
    // shown as \x09. Digits, signs and both exponent letters are refused because they already have
    // a meaning inside a number.
    const struct {
        const char* value;
        const char* message;
    } refused[] = {
        {"5", "the separator \"5\" cannot be a digit"},      {"+", "the separator \"+\" cannot be a sign"},
        {"-", "the separator \"-\" cannot be a sign"},       {"e", "the separator \"e\" cannot be the exponent letter"},
        {"E", "the separator \"E\" cannot be the exponent letter"}, {" ", "the separator \" \" cannot be a blank"},
        {"\t", "the separator \"\\x09\" must be a printable ASCII character"},
        {"", "the separator must be one byte, not \"\""},   {",,", "the separator must be one byte, not \",,\""},
    };
    for (const auto& r : refused) {
        // Stays in place when the value is accepted, so the comparison below fails and names it.
        std::string message = "(no error)";
        try {
            pirwen::tape::SeparatorNamed(r.value);
        } catch (const UsageError& error) {
            message = error.message;
        }
        EXPECT_EQ(message, r.message) << r.value;
    }
}

}  // namespace
