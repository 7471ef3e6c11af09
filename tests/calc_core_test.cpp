// Key sequences run through TCalcCore the way the window runs them: each key
// gets the display text and, unless it fails, replaces it.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "pirwen/calc_core.h"
#include "key_names.h"
#include "test_support.h"

namespace {

using pirwen::TCalcCore;
using pirwen::TCalcKey;

// A sequence is written as space-separated tokens: a key's name as the key
// tapes write it (tests/key_names.h: "1", ".", "=", "+", "1/x", "x2", "%",
// "clear", "sqrt", "neg"), or a text in single quotes that the user types
// over the whole display.
struct Outcome {
    // What a front end would have after the last key: the text on display and the error, if that
    // key raised one.
    std::string display;
    std::string lastError;  // class name of the error raised by the last key, or ""
    std::string lastMessage;
};

// An unknown name throws std::invalid_argument, which Press does not catch, so a misspelt sequence
// fails its test instead of passing as a calculator error.
TCalcKey KeyOf(const std::string& token) {
    for (const auto& [name, key] : pirwen::test::kKeyNames)
        if (token == name) return key;
    throw std::invalid_argument("no key named " + token);
}

// Runs a sequence on a core that may already hold state. The display is not part of the core: each
// call starts from the one passed in, empty by default, so a test that continues an earlier
// sequence must hand its display over.
Outcome Press(TCalcCore& core, const std::string& sequence, std::string display = "") {
    Outcome run{std::move(display), "", ""};
    std::istringstream tokens(sequence);
    std::string token;
    while (tokens >> token) {
        // A typed text replaces the display without reaching the core, and leaves the last key's
        // error in place. Tokens are split at blanks, so a quoted text cannot contain one.
        if (token.front() == '\'') {
            run.display = token.substr(1, token.size() - 2);
            continue;
        }
        // Cleared before each key, so an error in the middle of a sequence is forgotten once
        // another key succeeds.
        run.lastError.clear();
        run.lastMessage.clear();
        try {
            // When PressKey throws, the assignment does not happen and the display keeps the text
            // that the key was given.
            run.display = core.PressKey(KeyOf(token), run.display);
        } catch (const pirwen::Exception& error) {
            run.lastError = error.ClassName();
            run.lastMessage = error.Message();
        }
    }
    return run;
}

// One sequence and what it must leave. An empty optional means that the value is not checked,
// which differs from a pending '\0', meaning that no operator waits. The error is always compared,
// so a case without one also asserts that the last key succeeded. Designated initializers must
// follow the order of the members.
struct Case {
    const char* keys;
    const char* display;
    const char* error = "";  // raised by the last key
    std::optional<double> first{}, second{}, result{};
    std::optional<char> pending{};
};

// About 1.7976931348623157E308. Typed as ...158E308 it still rounds to this value, while
// ...159E308 overflows. Its 15-digit display, 1.79769313486232E308, lies above it and so overflows
// when an operator key reads it back.
constexpr double kMax = std::numeric_limits<double>::max();

// Runs one case on a fresh core, so the cases of a table do not depend on their order. The
// separator is set before the first key, since it governs both reading and writing.
void Check(const Case& c, char separator = '.') {
    pirwen::test::SeparatorScope scope(separator);
    TCalcCore core;
    const Outcome run = Press(core, c.keys);
    SCOPED_TRACE(c.keys);
    EXPECT_EQ(run.display, c.display);
    EXPECT_EQ(run.lastError, c.error);
    // Operands are compared exactly, with no tolerance. Since == is used, -0.0 and 0 count as
    // equal.
    if (c.first) {
        EXPECT_EQ(core.FirstOperand(), *c.first);
    }
    if (c.second) {
        EXPECT_EQ(core.SecondOperand(), *c.second);
    }
    if (c.result) {
        EXPECT_EQ(core.ResultValue(), *c.result);
    }
    if (c.pending) {
        EXPECT_EQ(core.PendingOperator(), *c.pending);
    }
}

// A unary key drops the pending operator and overwrites the first operand: "8 + 2 x2" shows 4 with
// 2 as first operand, and a following "=" finds no operator and gives 0. Its result goes to the
// display without having to fit a double, so 1E300 squared shows 1E600.
TEST(TCalcCore, KeySequencesShowTheirTexts) {
    // "=" keeps the first operand and the operator and takes the display as second operand, so
    // repeating it after 12 + 3 gives 15, 12 + 15 = 27 and 12 + 27 = 39. Keys read the displayed
    // digits, not the stored result: 1 / 3 shows 0.333333333333333, and that times 3 is
    // 0.999999999999999.
    const std::vector<Case> cases = {
        {.keys = "1 2 + 3 =", .display = "15", .first = 12, .second = 3, .result = 15, .pending = '+'},
        {.keys = "1 2 + 3 = =", .display = "27", .first = 12, .second = 15},
        {.keys = "1 2 + 3 = = =", .display = "39", .first = 12, .pending = '+'},
        {.keys = "5 =", .display = "0", .second = 5, .result = 0, .pending = '\0'},
        {.keys = "clear", .display = " "},
        {.keys = "clear 5 +", .display = "", .first = 5},
        {.keys = "9 + clear 1 =", .display = "10"},
        {.keys = "1 + 2 = 4", .display = "34"},
        {.keys = "8 + 2 x2", .display = "4", .first = 2, .pending = '\0'},
        {.keys = "8 + 2 x2 =", .display = "0", .second = 4, .result = 0},
        {.keys = "1 / 3 =", .display = "0.333333333333333"},
        {.keys = "1 / 3 = * 3 =", .display = "0.999999999999999"},
        {.keys = "5 0 %", .display = "0.5"},
        {.keys = "3 1/x", .display = "0.333333333333333"},
        {.keys = "4 neg", .display = "-4", .first = 4},
        {.keys = "0 neg", .display = "0"},
        {.keys = "2 sqrt", .display = "1.4142135623731"},
        {.keys = "'-0' sqrt", .display = "0"},
        {.keys = "'1E300' x2", .display = "1E600", .first = 1e300},
        {.keys = "'1.7976931348623157E308' + 0 =", .display = "1.79769313486232E308", .result = kMax},
        {.keys = "'1.7976931348623158E308' +", .display = "", .first = kMax},
        {.keys = "'1E200' x2", .display = "1E400"},
        {.keys = "'1E-200' * '1E-200' =", .display = "0", .result = 0},
        {.keys = "'1E-160' * '1E-160' =", .display = "9.99988867182683E-321"},
        {.keys = "'1E-300' / '1E10' =", .display = "9.99999999999997E-311"},
        {.keys = "'4.9E-324' 1/x", .display = "2.02402253307311E323"},
        {.keys = "'4.9E-324' x2", .display = "2.44100862400528E-647"},
        {.keys = "'-1E-400' sqrt", .display = "0", .first = -0.0},
        {.keys = "1 . . 2", .display = "1..2"},
    };
    for (const Case& c : cases) Check(c);
}

// Every point where a key can fail, and what the earlier steps left.
TEST(TCalcCore, FailedKeysLeaveTheStateOfTheirEarlierSteps) {
    // The values expected beside an error fix the order of steps inside a key. In "7 + -" the new
    // operator is already recorded when reading the empty display fails, so '-' waits while 7
    // stays. "1E-400" passes reading but is stored as the double 0, so 1/x divides by zero
    // although the display is not zero. In "1 + 2 = 6 / 0 =" the 6 is appended to the 3, and the
    // failed division of 36 leaves the earlier result 3.
    const std::vector<Case> cases = {
        // operator: reading fails after the operator is recorded
        {.keys = "1 2 . . +", .display = "12..", .error = "EConvertError", .first = 0, .pending = '+'},
        {.keys = "7 + -", .display = "", .error = "EConvertError", .first = 7, .pending = '-'},
        // operator: the store into FirstOperand overflows
        {.keys = "'1E400' +", .display = "1E400", .error = "EOverflow", .first = 0, .pending = '+'},
        {.keys = "'1E300' x2 *", .display = "1E600", .error = "EOverflow", .first = 1e300, .pending = '*'},
        {.keys = "'1.7976931348623159E308' +", .display = "1.7976931348623159E308", .error = "EOverflow"},
        {.keys = "'1.7976931348623157E308' + 0 = +", .display = "1.79769313486232E308",
         .error = "EOverflow", .first = kMax},
        {.keys = "'1E200' x2 +", .display = "1E400", .error = "EOverflow", .first = 1e200},
        // equals: reading fails, nothing changes
        {.keys = "=", .display = "", .error = "EConvertError", .first = 0, .second = 0, .result = 0, .pending = '\0'},
        {.keys = "clear =", .display = " ", .error = "EConvertError"},
        {.keys = "1 2 + =", .display = "", .error = "EConvertError", .first = 12, .second = 0, .result = 0, .pending = '+'},
        // equals: the store into SecondOperand overflows
        {.keys = "'1E400' =", .display = "1E400", .error = "EOverflow", .first = 0, .second = 0, .result = 0},
        // equals: the division faults after SecondOperand is stored
        {.keys = "5 / 0 =", .display = "0", .error = "EZeroDivide", .first = 5, .second = 0, .result = 0, .pending = '/'},
        {.keys = "0 / 0 =", .display = "0", .error = "EInvalidOp", .second = 0, .result = 0},
        {.keys = "'-5' / 0 =", .display = "0", .error = "EZeroDivide"},
        {.keys = "5 / '-0' =", .display = "-0", .error = "EZeroDivide"},
        {.keys = "1 + 2 = 6 / 0 =", .display = "0", .error = "EZeroDivide", .result = 3},
        // equals: the store into ResultValue overflows
        {.keys = "'1E308' + '1E308' =", .display = "1E308", .error = "EOverflow", .first = 1e308, .second = 1e308, .result = 0},
        {.keys = "'1E300' / '1E-300' =", .display = "1E-300", .error = "EOverflow", .result = 0},
        {.keys = "'1E308' * 1 0 =", .display = "10", .error = "EOverflow", .second = 10, .result = 0},
        {.keys = "'1E300' x2 * '1E300' =", .display = "1E300", .error = "EOverflow", .first = 1e300, .second = 1e300, .result = 0, .pending = '*'},
        // unary: reading fails after the pending operator is dropped
        {.keys = "+ 1/x", .display = "", .error = "EConvertError", .pending = '\0'},
        // unary: the store into FirstOperand overflows
        {.keys = "5 + '1E400' x2", .display = "1E400", .error = "EOverflow", .first = 5, .pending = '\0'},
        // unary: the computation faults after FirstOperand is stored
        {.keys = "0 1/x", .display = "0", .error = "EZeroDivide", .first = 0, .pending = '\0'},
        {.keys = "'1E-400' 1/x", .display = "1E-400", .error = "EZeroDivide", .first = 0},
        {.keys = "4 neg sqrt", .display = "-4", .error = "EInvalidOp", .first = -4, .pending = '\0'},
        {.keys = "'-4.9E-324' sqrt", .display = "-4.9E-324", .error = "EInvalidOp",
         .first = -std::numeric_limits<double>::denorm_min()},
    };
    for (const Case& c : cases) Check(c);
}

// One core serves all the sequences, so each starts with the operands and operator left by the one
// before. The expected messages hold all the same: in the last one '/' still waits from 0 / 0, but
// storing 1E400 overflows before any division.
TEST(TCalcCore, ErrorsCarryTheTextOrTheirFixedMessage) {
    TCalcCore core;
    EXPECT_EQ(Press(core, "1 2 . . +").lastMessage, "'12..' is not a valid floating point value");
    EXPECT_EQ(Press(core, "=").lastMessage, "'' is not a valid floating point value");
    // Markup and format characters must come through unchanged, as the message quotes the text and
    // does not interpret it.
    EXPECT_EQ(Press(core, "'<b>%s{}</b>' =").lastMessage,
              "'<b>%s{}</b>' is not a valid floating point value");
    EXPECT_EQ(Press(core, "5 / 0 =").lastMessage, "Floating point division by zero");
    EXPECT_EQ(Press(core, "0 / 0 =").lastMessage, "Invalid floating point operation");
    EXPECT_EQ(Press(core, "'1E400' =").lastMessage, "Floating point overflow");
}

// After a fault the pending operation and operand survive.
TEST(TCalcCore, CarriesOnAfterAFault) {
    TCalcCore core;
    EXPECT_EQ(Press(core, "5 / 0 =").lastError, "EZeroDivide");
    // The 5 and '/' from the failed division are still there, and clear only resets the display,
    // so this computes 5 / 2.
    EXPECT_EQ(Press(core, "clear 2 =", "0").display, "2.5");

    TCalcCore other;
    // The second operator fails on the empty display but replaces the '+', so this computes 7 - 2.
    EXPECT_EQ(Press(other, "7 + - 2 =").display, "5");
}

TEST(TCalcCore, CommaSeparatorReadsItsOwnResultsButNotThePoint) {
    pirwen::test::SeparatorScope comma(',');
    TCalcCore core;
    const Outcome failed = Press(core, "1 . 5 +");
    // The "." key puts a point on the display whatever the separator is, and reading it back then
    // fails.
    EXPECT_EQ(failed.lastMessage, "'1.5' is not a valid floating point value");
    EXPECT_EQ(Press(core, "1 / 4 =").display, "0,25");
    // The display is passed in because Press would otherwise start empty. "+" must read "0,25"
    // with its comma to reach 1,25.
    EXPECT_EQ(Press(core, "+ 1 =", "0,25").display, "1,25");
}

}  // namespace
