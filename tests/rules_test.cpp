/*
 * Checks the functions of pirwen::rules, which turn paths, messages, exceptions, locale data and
 * keys into the texts a user sees or hears, against literal results. Most tests are a table of
 * inputs and expected outputs walked by one loop, so a new case is a new row. Utf8 builds path
 * characters from code points for the title tests. WithoutBreaks and IsWellFormed serve the tests
 * of long messages: the first strips the inserted break characters so that the cuts can be
 * compared alone, the second finds surrogate pairs that were torn apart. The helpers keep no
 * state, so no test here prepares anything for another.
 */
#include <gtest/gtest.h>

#include <new>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "pirwen/errors.h"
#include "pirwen/rules.h"

namespace {

using Rows = std::vector<std::pair<std::string, std::string>>;

// The title is the last path component up to its first point, not its last: "my.tool.exe" gives
// "my", and a name that begins with a point gives an empty title. The first character is kept as
// it is, not raised, and later capitals are lowered.
TEST(Rules, TitleComesFromTheExecutableName) {
    const Rows rows = {
        {"/usr/bin/Pirwen", "Pirwen"},
        {"/opt/my.tool.exe", "my"},
        {"ABC.EXE", "Abc"},
        {"/x/Sample.exe", "Sample"},
        {"/x/pirwen", "pirwen"},
        {"/x/.hidden", ""},
        {"/x/\xC3\x89T\xC3\x89.bin", "\xC3\x89t\xC3\xA9"},                // ÉTÉ gives Été
        {"\xC5\xBD\xC3\x85\xC5\xBD\xC5\x81", "\xC5\xBD\xC3\xA5\xC5\xBE\xC5\x82"},  // ŽÅŽŁ gives Žåžł
        {"\xCE\xA3\xCE\xA9\xCE\xA3", "\xCE\xA3\xCF\x89\xCF\x83"},       // ΣΩΣ gives Σωσ
        {"\xD0\x9F\xD0\x98\xD0\xA0", "\xD0\x9F\xD0\xB8\xD1\x80"},       // ПИР gives Пир
        {"A\xFF" "B\xC3", "A\xFF" "b\xC3"},                              // stray bytes stay
    };
    for (const auto& [path, title] : rows) EXPECT_EQ(pirwen::rules::ApplicationTitle(path), title) << path;
#ifdef _WIN32
    EXPECT_EQ(pirwen::rules::ApplicationTitle("C:\\Program Files\\Pirwen\\TOOL.EXE"), "Tool");
#else
    // Outside Windows a backslash is an ordinary character of the name, so it stays in the title
    // and the B after it is lowered like any later letter.
    EXPECT_EQ(pirwen::rules::ApplicationTitle("/x/TOOL\\B.EXE"), "Tool\\b");
#endif
}

// Encodes code points up to U+FFFF in one, two or three bytes; there is no four-byte form, so a
// larger value must not be passed. U+0178 becomes C5 B8: 0xC0 | 5, then 0x80 | 0x38.
std::string Utf8(char32_t c) {
    std::string out;
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
    return out;
}

// Each row: a character after the first, and what the title makes of it; the
// edges of every range that is lowered, and their neighbours.
TEST(Rules, TitleLowersTheLatinGreekAndCyrillicCapitals) {
    // The capitals are even in some ranges (0x100, 0x14A) and odd in others (0x139, 0x179), so one
    // parity test cannot serve them all. U+0130 shrinks from two bytes to one. U+0460 and U+1E00
    // have small letters in Unicode, but the title leaves them alone.
    const std::vector<std::pair<char32_t, char32_t>> rows = {
        {U'@', U'@'},       {U'A', U'a'},       {U'Z', U'z'},       {U'[', U'['},       {0xBF, 0xBF},
        {0xC0, 0xE0},       {0xD6, 0xF6},       {0xD7, 0xD7},  /* × has no lower case */
        {0xD8, 0xF8},       {0xDE, 0xFE},       {0xDF, 0xDF},       {0xFF, 0xFF},       {0x100, 0x101},
        {0x101, 0x101},     {0x130, U'i'},      {0x131, 0x131},     {0x138, 0x138},     {0x139, 0x13A},
        {0x148, 0x148},     {0x149, 0x149},     {0x14A, 0x14B},     {0x178, 0xFF},      {0x179, 0x17A},
        {0x17D, 0x17E},     {0x17F, 0x17F},     {0x390, 0x390},     {0x391, 0x3B1},     {0x3A1, 0x3C1},
        {0x3A2, 0x3A2},     {0x3A3, 0x3C3},     {0x3AB, 0x3CB},     {0x3AC, 0x3AC},     {0x3FF, 0x3FF},
        {0x400, 0x450},     {0x401, 0x451},     {0x40F, 0x45F},     {0x410, 0x430},     {0x42F, 0x44F},
        {0x430, 0x430},     {0x450, 0x450},     {0x460, 0x460},     {0x1E00, 0x1E00},
    };
    // The X in front takes the place of the first character, which is never lowered, so the
    // character under test comes second.
    for (const auto& [capital, lowered] : rows)
        EXPECT_EQ(pirwen::rules::ApplicationTitle("/x/X" + Utf8(capital) + ".exe"), "X" + Utf8(lowered))
            << "U+" << std::hex << static_cast<unsigned>(capital);
}

// The last byte decides: '-' is 0x2D and gets no period, '/' is 0x2F and does, with the point
// itself, 0x2E, between them. The last byte of é is 0xA9, which would be negative as a signed char
// and must still count as above the point.
TEST(Rules, PeriodIsAppendedAfterCharactersAboveThePoint) {
    const Rows rows = {
        {"Floating point overflow", "Floating point overflow."},
        {"ends in a period.", "ends in a period."},
        {"ends in a parenthesis)", "ends in a parenthesis)"},
        {"ends in a space ", "ends in a space "},
        {"ends in a minus-", "ends in a minus-"},
        {"ends in a slash/", "ends in a slash/."},
        {"ends in a zero 0", "ends in a zero 0."},
        {"", ""},
        {"\xC3\xA9", "\xC3\xA9."},  // é: several bytes, always a period
        {"tab\t", "tab\t"},
    };
    for (const auto& [message, shown] : rows) EXPECT_EQ(pirwen::rules::WithClosingPeriod(message), shown);
}

// True when every surrogate in the text is one half of a pair.
bool IsWellFormed(const std::u16string& text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const bool high = text[i] >= 0xD800 && text[i] <= 0xDBFF;
        const bool low = text[i] >= 0xDC00 && text[i] <= 0xDFFF;
        // The low half of a good pair is skipped by the ++i below, so a low surrogate met here has
        // no high one before it.
        if (low) return false;
        if (high && (i + 1 == text.size() || text[i + 1] < 0xDC00 || text[i + 1] > 0xDFFF)) return false;
        if (high) ++i;
    }
    return true;
}

std::u16string WithoutBreaks(std::u16string text) {
    std::erase(text, pirwen::rules::kBreakOpportunity);
    return text;
}

TEST(Rules, ShortMessagesAreShownWhole) {
    const std::u16string blanks = u"Floating point division by zero.";
    EXPECT_EQ(pirwen::rules::ShownMessage(blanks), blanks);
    const std::u16string longest(240, u'7');  // 240 units: not shortened; breaks after 60, 120 and 180
    // 240 units are four runs of 60, and a break goes only between characters, so there are three
    // and none at the end.
    EXPECT_EQ(pirwen::rules::ShownMessage(longest),
              std::u16string(60, u'7') + u"\u200B" + std::u16string(60, u'7') + u"\u200B" + std::u16string(60, u'7') +
                  u"\u200B" + std::u16string(60, u'7'));
    EXPECT_EQ(pirwen::rules::ShownMessage(u""), u"");
}

// The message has 1 + 300 + 38 = 339 units, so the middle 99 are replaced by the ellipsis and its
// two blanks.
TEST(Rules, LongMessagesKeepTheirStartAndEnd) {
    std::u16string message = u"'";
    for (int i = 0; i < 300; ++i) message += static_cast<char16_t>(u'a' + i % 26);
    message += u"' is not a valid floating point value.";
    const std::u16string shown = WithoutBreaks(pirwen::rules::ShownMessage(message));
    EXPECT_EQ(shown, message.substr(0, 120) + u" \u2026 " + message.substr(message.size() - 120));
}

// Runs of more than 60 characters break before every 61st one; a blank of
// any kind ends a run, and a character outside the Basic Multilingual Plane
// counts once and is never split from its second half.
TEST(Rules, LongRunsGetBreakOpportunities) {
    const std::u16string run61(61, u'x');
    const std::u16string broken = std::u16string(60, u'x') + u"\u200Bx";
    const std::vector<std::pair<std::u16string, std::u16string>> rows = {
        {run61, broken},
        {std::u16string(60, u'x'), std::u16string(60, u'x')},
        {u"a " + run61, u"a " + broken},
        {u"a\u00A0" + run61 + u"\u3000b", u"a\u00A0" + broken + u"\u3000b"},
        {std::u16string(30, u'x') + u"\t" + std::u16string(31, u'x'), std::u16string(30, u'x') + u"\t" + std::u16string(31, u'x')},
        {std::u16string(59, u'x') + u"\U0001F600" + u"y", std::u16string(59, u'x') + u"\U0001F600\u200By"},
        {std::u16string(60, u'x') + u"\U0001F600", std::u16string(60, u'x') + u"\u200B\U0001F600"},
    };
    for (const auto& [message, shown] : rows) EXPECT_EQ(pirwen::rules::ShownMessage(message), shown);
}

// Wherever a pair falls around the two cuts, the shown text is well formed,
// and it is a start and an end of the message around the ellipsis.
TEST(Rules, CutsNeverSplitASurrogatePair) {
    // With 400 units the cuts fall after unit 119 and before unit 280. A pair at 119 covers 119
    // and 120, so the head gives up its half and has 119 units; a pair at 279 covers 279 and 280,
    // and the tail loses one likewise. At other positions both parts keep 120.
    for (std::size_t at = 0; at + 2 <= 400; ++at) {
        std::u16string message(400, u'm');
        message.replace(at, 2, u"\U0001D49C");  // MATHEMATICAL SCRIPT CAPITAL A
        const std::u16string shown = pirwen::rules::ShownMessage(message);
        ASSERT_TRUE(IsWellFormed(shown)) << "pair at " << at;
        const std::u16string plain = WithoutBreaks(shown);
        const std::size_t ellipsis = plain.find(u" \u2026 ");
        ASSERT_NE(ellipsis, std::u16string::npos);
        const std::u16string head = plain.substr(0, ellipsis), tail = plain.substr(ellipsis + 3);
        EXPECT_EQ(message.substr(0, head.size()), head) << "pair at " << at;
        EXPECT_EQ(message.substr(message.size() - tail.size()), tail) << "pair at " << at;
        EXPECT_EQ(head.size(), (at == 119) ? 119u : 120u) << "pair at " << at;
        EXPECT_EQ(tail.size(), (at == 279) ? 119u : 120u) << "pair at " << at;
    }
}

TEST(Rules, ErrorsHaveTheirWords) {
    EXPECT_EQ(pirwen::rules::ErrorMessage(std::make_exception_ptr(pirwen::EZeroDivide())),
              "Floating point division by zero");
    EXPECT_EQ(pirwen::rules::ErrorMessage(std::make_exception_ptr(std::bad_alloc())), "Out of memory");
    EXPECT_EQ(pirwen::rules::ErrorMessage(std::make_exception_ptr(std::runtime_error("disk full"))), "disk full");
    // A thrown value that is not a std::exception has no text to show, so the message is empty.
    EXPECT_EQ(pirwen::rules::ErrorMessage(std::make_exception_ptr(42)), "");
}

// The address is padded to 16 upper-case hexadecimal digits. The message follows the
// closing-period rule: "ends." stays, "Floating point overflow" gains a period, and an empty one
// leaves an empty line.
TEST(Rules, StartupFailureText) {
    EXPECT_EQ(pirwen::rules::StartupFailureText("EConvertError", "Pirwen", 0x1A2B, "ends."),
              "Exception EConvertError in module Pirwen at 0000000000001A2B.\nends.\n");
    EXPECT_EQ(pirwen::rules::StartupFailureText("Exception", "Pirwen", 0, ""),
              "Exception Exception in module Pirwen at 0000000000000000.\n\n");
    EXPECT_EQ(pirwen::rules::StartupFailureText("EOverflow", "my.exe", 0xFEDCBA9876543210, "Floating point overflow"),
              "Exception EOverflow in module my.exe at FEDCBA9876543210.\nFloating point overflow.\n");
}

}  // namespace

// A separator of any length but one byte falls back to the point, even when its bytes are valid
// characters.
TEST(Rules, SeparatorIsTheLocalesWhenItIsOneByte) {
    const struct {
        std::string_view locale;
        char separator;
    } cases[] = {
        {".", '.'}, {",", ','}, {"'", '\''},
        {"\xD9\xAB", '.'},  // the Arabic decimal separator U+066B, two bytes
        {"", '.'}, {",,", '.'},
    };
    for (const auto& c : cases)
        EXPECT_EQ(pirwen::rules::DecimalSeparatorOf(c.locale), c.separator) << c.locale;
}

// The operator keys are spoken as words; the other keys here speak the display, where a single
// blank becomes "blank" so that something is heard.
TEST(Rules, KeysAreConfirmedInWords) {
    using pirwen::TCalcKey;
    const struct {
        TCalcKey key;
        std::string_view display;
        std::string_view spoken;
    } cases[] = {
        {TCalcKey::ckAdd, "", "plus"},           {TCalcKey::ckSubtract, "", "minus"},
        {TCalcKey::ckMultiply, "", "times"},     {TCalcKey::ckDivide, "", "divided by"},
        {TCalcKey::ckClear, " ", "blank"},       {TCalcKey::ckDigit7, "17", "17"},
        {TCalcKey::ckEquals, "0.25", "0.25"},    {TCalcKey::ckNegate, "-INF", "-INF"},
    };
    for (const auto& c : cases) EXPECT_EQ(pirwen::rules::SpokenConfirmation(c.key, c.display), c.spoken);
}
