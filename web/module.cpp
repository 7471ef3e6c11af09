// The web page's entry into the calculator: plain C functions, text in and
// text out. Text crosses through the module's heap: the page asks for the
// input buffer, writes the text's bytes into it and calls an entry with the
// byte count; the entry leaves its answer in the output buffer, which the
// page reads before its next call. One calculator serves the whole page.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "pirwen/calc_core.h"
#include "pirwen/errors.h"
#include "pirwen/number_text.h"
#include "pirwen/rules.h"
#include "pirwen/tape.h"

namespace {

pirwen::TCalcCore g_core;
std::vector<char> g_input;
std::string g_output;

std::string_view Input(std::size_t size) { return {g_input.data(), size <= g_input.size() ? size : g_input.size()}; }

std::u16string_view InputUnits(std::size_t units) {
    const std::size_t most = g_input.size() / sizeof(char16_t);
    return {reinterpret_cast<const char16_t*>(g_input.data()), units <= most ? units : most};
}

void SetOutput(std::u16string_view units) {
    g_output.assign(reinterpret_cast<const char*>(units.data()), units.size() * sizeof(char16_t));
}

// The output: the words for a failure to get memory, as the box shows them.
void SetOutOfMemory() noexcept {
    try {
        g_output = pirwen::rules::WithClosingPeriod(pirwen::rules::kOutOfMemory);
    } catch (...) {
        g_output.clear();  // no memory even for the words: the box shows none
    }
}

constexpr int kOk = 0;
constexpr int kFailed = 1;

}  // namespace

extern "C" {

// The input buffer, at least size bytes long (and aligned for UTF-16); it
// moves when it grows, so the page asks for it before every write. Null when
// it cannot grow, with the error's words in the output.
char* pirwen_input(std::size_t size) {
    try {
        if (g_input.size() < size) g_input.resize(size);
    } catch (const std::bad_alloc&) {
        SetOutOfMemory();
        return nullptr;
    }
    return g_input.data();
}

const char* pirwen_output() { return g_output.data(); }
std::size_t pirwen_output_size() { return g_output.size(); }

// Presses key (0 to 21, in the order of the window's buttons) on the display
// text in the input. On success the output is the display's next text; when
// the key fails, the error's message as the error box shows it.
int pirwen_press(int key, std::size_t size) {
    if (key < 0 || key >= pirwen::kCalcKeyCount) return kFailed;
    try {
        g_output = g_core.PressKey(static_cast<pirwen::TCalcKey>(key), Input(size));
        return kOk;
    } catch (const pirwen::Exception& error) {
        g_output = pirwen::rules::WithClosingPeriod(error.Message());
    } catch (const std::bad_alloc&) {
        SetOutOfMemory();
    }
    return kFailed;
}

// A fresh calculator: registers zero, nothing pending.
void pirwen_reset() { g_core = pirwen::TCalcCore(); }

// What a screen reader is told after key succeeded, with the display's new
// text in the input.
void pirwen_spoken(int key, std::size_t size) {
    g_output = pirwen::rules::SpokenConfirmation(static_cast<pirwen::TCalcKey>(key), Input(size));
}

// Takes the locale's decimal separator (UTF-8 in the input) under the
// one-byte rule.
void pirwen_set_locale_separator(std::size_t size) {
    pirwen::SetDecimalSeparator(pirwen::rules::DecimalSeparatorOf(Input(size)));
}

// Takes the separator that a tape names; fails, with the words of a usage
// error in the output, when it cannot be one.
int pirwen_set_tape_separator(std::size_t size) {
    try {
        pirwen::SetDecimalSeparator(pirwen::tape::SeparatorNamed(Input(size)));
    } catch (const pirwen::tape::UsageError& error) {
        g_output = error.message;
        return kFailed;
    }
    g_output.clear();
    return kOk;
}

// Splits the tape in the input into tokens. The output holds, per token, one
// byte (the key, or 255 for a typed text), the text's length as four bytes,
// least significant first, and the text. A malformed tape fails with the
// usage error's words in the output.
int pirwen_parse_tape(std::size_t size) {
    try {
        const std::vector<pirwen::tape::Token> tokens = pirwen::tape::ParseTape(Input(size));
        std::string out;
        for (const pirwen::tape::Token& token : tokens) {
            out += static_cast<char>(token.key ? static_cast<int>(*token.key) : 255);
            const auto length = static_cast<std::uint32_t>(token.text.size());
            for (int shift = 0; shift < 32; shift += 8) out += static_cast<char>((length >> shift) & 0xFF);
            out += token.text;
        }
        g_output = std::move(out);
        return kOk;
    } catch (const pirwen::tape::UsageError& error) {
        g_output = error.message;
    } catch (const std::bad_alloc&) {
        SetOutOfMemory();
    }
    return kFailed;
}

// The application title for the module's file name in the input.
void pirwen_title(std::size_t size) { g_output = pirwen::rules::ApplicationTitle(Input(size)); }

// The error box's text as drawn, for a message of UTF-16 units in the input;
// the output is UTF-16 as well.
void pirwen_shown_message(std::size_t units) { SetOutput(pirwen::rules::ShownMessage(InputUnits(units))); }

// The start-up failure text for the class name, module and message in the
// input, one after the other, of the lengths given.
void pirwen_startup_failure_text(std::size_t classSize, std::size_t moduleSize, std::size_t messageSize,
                                 std::uint32_t address) {
    const std::string_view all = Input(classSize + moduleSize + messageSize);
    g_output = pirwen::rules::StartupFailureText(all.substr(0, classSize), all.substr(classSize, moduleSize), address,
                                                 all.substr(classSize + moduleSize));
}

}  // extern "C"
