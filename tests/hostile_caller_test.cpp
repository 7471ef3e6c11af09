// The core called from a host whose floating-point state is hostile: x87
// control words with 24- or 53-bit precision, directed rounding and all six
// exceptions unmasked, crossed with MXCSR settings of flush-to-zero,
// denormals-are-zero, rounding toward zero and every exception unmasked.
// A library loaded into the process (a Qt plug-in built with fast-math
// options, say) may leave any of these behind. The state is set immediately
// before each call into the core and read back immediately after; every
// golden vector must give its text or error all the same, no floating-point
// exception may trap, and the caller's control words and flags must be
// exactly as they were.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "vector_replay.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <csignal>
#include <ucontext.h>
#endif

namespace {

namespace vectors = pirwen::test::vectors;

constexpr std::uint16_t kX87ExceptionMasks = 0x003F;
constexpr std::uint32_t kSseExceptionMasks = 0x1F80;
constexpr std::uint32_t kSseFlags = 0x003F;

struct FpState {
    std::uint16_t x87Control;
    std::uint16_t x87Status;  // its exception flags, bits 0-5
    std::uint32_t mxcsr;
};

FpState ReadState() {
    FpState s;
    __asm__ volatile("fnstcw %0" : "=m"(s.x87Control));
    __asm__ volatile("fnstsw %0" : "=m"(s.x87Status));
    __asm__ volatile("stmxcsr %0" : "=m"(s.mxcsr));
    s.x87Status &= kX87ExceptionMasks;
    return s;
}

// Loads both control words with every exception flag clear.
void LoadState(std::uint16_t x87Control, std::uint32_t mxcsr) {
    __asm__ volatile("fnclex\n\tfldcw %0\n\tldmxcsr %1" : : "m"(x87Control), "m"(mxcsr) : "memory");
}

// 24- and 53-bit precision, each with rounding down, up and toward zero; all
// six exceptions unmasked.
constexpr std::uint16_t kX87Words[] = {0x0440, 0x0840, 0x0C40, 0x0640, 0x0A40, 0x0E40};
// Toward zero with flush-to-zero and denormals-are-zero; flush-to-zero alone;
// denormals-are-zero alone; neither. Every exception unmasked.
constexpr std::uint32_t kMxcsrs[] = {0xE040, 0x8000, 0x0040, 0x0000};

// Floating-point exceptions taken while the hostile state was loaded. The
// handler counts one, masks every exception in the interrupted context and
// lets the instruction run again, so that the test goes on and reports it.
volatile int g_traps = 0;

#if defined(_WIN32)
LONG CALLBACK OnException(EXCEPTION_POINTERS* info) {
    switch (info->ExceptionRecord->ExceptionCode) {
        case STATUS_FLOAT_DENORMAL_OPERAND:
        case STATUS_FLOAT_DIVIDE_BY_ZERO:
        case STATUS_FLOAT_INEXACT_RESULT:
        case STATUS_FLOAT_INVALID_OPERATION:
        case STATUS_FLOAT_OVERFLOW:
        case STATUS_FLOAT_STACK_CHECK:
        case STATUS_FLOAT_UNDERFLOW:
        case STATUS_FLOAT_MULTIPLE_FAULTS:
        case STATUS_FLOAT_MULTIPLE_TRAPS: break;
        default: return EXCEPTION_CONTINUE_SEARCH;
    }
    g_traps = g_traps + 1;
    if (g_traps > 1000) return EXCEPTION_CONTINUE_SEARCH;  // masking did not help: let it end the test
    CONTEXT* c = info->ContextRecord;
    c->MxCsr = (c->MxCsr | kSseExceptionMasks) & ~kSseFlags;
    c->FltSave.MxCsr = c->MxCsr;
    c->FltSave.ControlWord |= kX87ExceptionMasks;
    c->FltSave.StatusWord &= ~0x80FF;
    return EXCEPTION_CONTINUE_EXECUTION;
}

class TrapRecorder {
public:
    TrapRecorder() : handle_(AddVectoredExceptionHandler(1, OnException)) {}
    ~TrapRecorder() { RemoveVectoredExceptionHandler(handle_); }

private:
    void* handle_;
};
#else
void OnTrap(int, siginfo_t*, void* context) {
    g_traps = g_traps + 1;
    if (g_traps > 1000) std::_Exit(3);  // masking did not help
    auto* uc = static_cast<ucontext_t*>(context);
    uc->uc_mcontext.fpregs->mxcsr = (uc->uc_mcontext.fpregs->mxcsr | kSseExceptionMasks) & ~kSseFlags;
    uc->uc_mcontext.fpregs->cwd |= kX87ExceptionMasks;
    uc->uc_mcontext.fpregs->swd &= ~0x80FF;
}

class TrapRecorder {
public:
    TrapRecorder() {
        struct sigaction handler = {};
        handler.sa_sigaction = OnTrap;
        handler.sa_flags = SA_SIGINFO;
        sigaction(SIGFPE, &handler, &saved_);
    }
    ~TrapRecorder() { sigaction(SIGFPE, &saved_, nullptr); }

private:
    struct sigaction saved_ = {};
};
#endif

std::string Hex(std::uint32_t v) {
    char text[16];
    std::snprintf(text, sizeof text, "%04X", static_cast<unsigned>(v));
    return text;
}

std::string Describe(const FpState& s) {
    return "x87 control " + Hex(s.x87Control) + " flags " + Hex(s.x87Status) + ", MXCSR " + Hex(s.mxcsr);
}

class HostileCaller : public testing::TestWithParam<const char*> {};

TEST_P(HostileCaller, EveryVectorHoldsAndTheCallersStateIsKept) {
    const auto lines = vectors::ReadLines(GetParam());
    ASSERT_FALSE(lines.empty()) << GetParam() << " is missing or holds no vector";
    const FpState original = ReadState();
    const char separator = pirwen::DecimalSeparator();
    TrapRecorder recorder;
    for (const std::uint16_t x87 : kX87Words) {
        for (const std::uint32_t mxcsr : kMxcsrs) {
            const FpState hostile{x87, 0, mxcsr};
            g_traps = 0;
            int differing = 0, changed = 0;
            std::string firstChange;
            // Each call into the core, between the loading of the hostile
            // state and its reading back; the test's own code runs under the
            // original state.
            auto noteChange = [&](const FpState& after) {
                if (after.x87Control != hostile.x87Control || after.x87Status != 0 || after.mxcsr != hostile.mxcsr)
                    if (changed++ == 0) firstChange = Describe(after);
            };
            auto around = [&](auto&& call) {
                LoadState(hostile.x87Control, hostile.mxcsr);
                try {
                    call();
                } catch (...) {
                    const FpState after = ReadState();
                    LoadState(original.x87Control, original.mxcsr);
                    noteChange(after);
                    throw;
                }
                const FpState after = ReadState();
                LoadState(original.x87Control, original.mxcsr);
                noteChange(after);
            };
            vectors::Tape tape;
            for (const auto& [number, line] : lines) {
                const std::string got = vectors::Replay(vectors::Fields(line), tape, around);
                if (got != line && differing++ == 0)
                    ADD_FAILURE() << "under " << Describe(hostile) << ": " << GetParam() << ":" << number
                                  << " is the first line that differs\n  expected " << line << "\n  the core " << got;
            }
            const int traps = g_traps;
            EXPECT_EQ(differing, 0) << "lines that differ under " << Describe(hostile);
            EXPECT_EQ(traps, 0) << "floating-point exceptions taken under " << Describe(hostile);
            EXPECT_EQ(changed, 0) << "calls that left the state changed under " << Describe(hostile)
                                  << "; the first left " << firstChange;
        }
    }
    pirwen::SetDecimalSeparator(separator);
}

INSTANTIATE_TEST_SUITE_P(Files, HostileCaller, testing::ValuesIn(vectors::kFiles),
                         [](const testing::TestParamInfo<const char*>& info) {
                             std::string name = info.param;
                             return name.substr(0, name.find('.'));
                         });

}  // namespace
