// Conversions and keys called from code whose x87 control word is not the
// calculator's: lower precision, another rounding, unmasked exceptions. The
// results must not change, the caller's word must be back on return, and no
// exception flag that the caller's word unmasks may be left pending, or the
// caller's next x87 instruction would trap.
#include <gtest/gtest.h>

#include <csetjmp>
#include <csignal>
#include <functional>
#include <string>

#include "pirwen/calc_core.h"
#include "pirwen/number_text.h"
#include "test_support.h"

namespace {

using pirwen::Extended;
using pirwen::TCalcCore;
using pirwen::TCalcKey;
using pirwen::test::SameBits;

constexpr std::uint16_t kDefaultWord = 0x037F;

struct CallerWord {
    std::uint16_t word;
    const char* what;
};

const CallerWord kCallerWords[] = {
    {0x027F, "53-bit precision"},
    {0x0F7F, "round toward zero"},
    {0x0340, "all six exceptions unmasked"},
    {0x0E40, "53-bit precision, toward zero, all unmasked"},
};

void LoadControlWord(std::uint16_t word) {
    __asm__ volatile("fnclex\n\tfldcw %0" : : "m"(word));
}

std::uint16_t StatusWord() {
    std::uint16_t sw;
    __asm__ volatile("fnstsw %0" : "=m"(sw));
    return sw;
}

sigjmp_buf g_trap;
void OnTrap(int) { siglongjmp(g_trap, 1); }

// What one call left behind in the unit, seen from the caller.
struct Aftermath {
    std::uint16_t controlWord = 0;
    std::uint16_t pendingUnmasked = 0;  // exception flags set that the word unmasks
    bool trapped = false;               // in the call, or at the caller's next x87 instruction
};

// Calls f under the caller's word, then runs one x87 multiplication as the
// caller's next instruction. A trap anywhere is caught and reported. The
// default word is restored afterwards, so that the test's checks run as usual.
Aftermath CallUnder(std::uint16_t word, const std::function<void()>& f) {
    struct sigaction handler = {}, saved = {};
    handler.sa_handler = OnTrap;
    sigaction(SIGFPE, &handler, &saved);
    Aftermath after;
    if (sigsetjmp(g_trap, 1) != 0) {
        after.trapped = true;
    } else {
        LoadControlWord(word);
        f();
        after.controlWord = pirwen::FpuGuard::CurrentControlWord();
        after.pendingUnmasked = StatusWord() & ~word & 0x3F;
        volatile Extended x = 3.0L;
        x = x * 2.0L;
    }
    LoadControlWord(kDefaultWord);
    sigaction(SIGFPE, &saved, nullptr);
    return after;
}

void ExpectCleanReturn(const Aftermath& after, const CallerWord& caller, const std::string& call) {
    ASSERT_FALSE(after.trapped) << call << " under " << caller.what;
    EXPECT_EQ(after.controlWord, caller.word) << call << " under " << caller.what;
    EXPECT_EQ(after.pendingUnmasked, 0) << call << " under " << caller.what;
}

// Each call has an inexact result, so the precision flag is raised inside;
// "1e4999" overflows inside ParseNumber as well.
TEST(CallerControlWord, ConversionsGiveTheSameResultsAndLeaveNothingPending) {
    struct ReadCase {
        const char* text;
        Extended value;
    };
    const ReadCase reads[] = {
        {"0.1", 0xCCCCCCCCCCCCCCCDp-67L},
        {"2.5E-7", 0x8637BD05AF6C69B6p-85L},
        {"1.7976931348623157E308", 0xFFFFFFFFFFFFF7ACp+960L},
    };
    struct WriteCase {
        Extended value;
        const char* text;
    };
    const WriteCase writes[] = {
        {0xAAAAAAAAAAAAAAABp-65L, "0.333333333333333"},  // 1/3
        {0xB504F333F9DE6484p-63L, "1.4142135623731"},    // the square root of 2
        {0x1p-1074L, "4.94065645841247E-324"},
    };
    for (const CallerWord& caller : kCallerWords) {
        for (const ReadCase& c : reads) {
            Extended value = 0;
            ExpectCleanReturn(CallUnder(caller.word, [&] { value = pirwen::ParseNumber(c.text); }), caller,
                              c.text);
            EXPECT_TRUE(SameBits(value, c.value)) << c.text << " under " << caller.what;
        }
        for (const WriteCase& c : writes) {
            std::string text;
            ExpectCleanReturn(CallUnder(caller.word, [&] { text = pirwen::FormatNumber(c.value); }), caller,
                              c.text);
            EXPECT_EQ(text, c.text) << "under " << caller.what;
        }
        bool refused = false;
        ExpectCleanReturn(CallUnder(caller.word,
                                    [&] {
                                        try {
                                            pirwen::ParseNumber("1e4999");
                                        } catch (const pirwen::EConvertError&) {
                                            refused = true;
                                        }
                                    }),
                          caller, "1e4999");
        EXPECT_TRUE(refused) << "1e4999 under " << caller.what;
    }
}

// Keys, with and without a fault: the fault is the same error, and the
// results are the same texts, whatever the caller's word.
TEST(CallerControlWord, KeysGiveTheSameResultsAndFaultsAndLeaveNothingPending) {
    struct Step {
        TCalcKey key;
        const char* display;
        const char* shown;  // nullptr: the key must fail with the named error
        const char* error;
    };
    const Step steps[] = {
        {TCalcKey::ckDivide, "1", "", nullptr},
        {TCalcKey::ckEquals, "3", "0.333333333333333", nullptr},
        {TCalcKey::ckSquareRoot, "2", "1.4142135623731", nullptr},
        {TCalcKey::ckSquare, "1E300", "1E600", nullptr},
        {TCalcKey::ckReciprocal, "0", nullptr, "EZeroDivide"},
        {TCalcKey::ckSquareRoot, "-4", nullptr, "EInvalidOp"},
        {TCalcKey::ckMultiply, "1E300", "", nullptr},
        {TCalcKey::ckEquals, "1E300", nullptr, "EOverflow"},
        {TCalcKey::ckAdd, "1E400", nullptr, "EOverflow"},
        {TCalcKey::ckDivide, "0", "", nullptr},
        {TCalcKey::ckEquals, "0", nullptr, "EInvalidOp"},
    };
    for (const CallerWord& caller : kCallerWords) {
        TCalcCore core;
        for (const Step& step : steps) {
            std::string shown;
            std::string error;
            ExpectCleanReturn(CallUnder(caller.word,
                                        [&] {
                                            try {
                                                shown = core.PressKey(step.key, step.display);
                                            } catch (const pirwen::Exception& e) {
                                                error = e.ClassName();
                                            }
                                        }),
                              caller, step.display);
            if (step.shown != nullptr) {
                EXPECT_EQ(shown, step.shown) << step.display << " under " << caller.what;
                EXPECT_EQ(error, "") << step.display << " under " << caller.what;
            } else {
                EXPECT_EQ(error, step.error) << step.display << " under " << caller.what;
            }
        }
    }
}

}  // namespace
