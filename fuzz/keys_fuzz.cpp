// Any sequence of keys and typed texts fed to TCalcCore: nothing crashes, the
// registers stay finite, every key returns what it must, every error is one
// of the four with its message, and a failed key leaves the registers as its
// earlier steps left them.
//
// Input: byte 0 chooses the separator ("." or ","); then each byte below 220
// presses key (byte mod 22); a byte from 220 types the next (byte - 220)
// bytes over the display (even) or after its text (odd).
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "pirwen/calc_core.h"
#include "pirwen/number_text.h"

namespace {

using pirwen::TCalcKey;

// A copy of the core's state, taken before and after each key so that the checks can tell which
// registers the key changed.
struct Registers {
    double first, second, result;
    char pending;
};

Registers Read(const pirwen::TCalcCore& core) {
    return {core.FirstOperand(), core.SecondOperand(), core.ResultValue(), core.PendingOperator()};
}

// Compares the bits, not the values: +0 and -0 count as different, which == would not notice.
bool Same(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Aborts instead of using assert, so that the checks also hold in builds with NDEBUG and the
// fuzzer records the input.
void Require(bool condition) {
    if (!condition) std::abort();
}

// For a key that is no operator the result is '\0', the same value that stands for no pending
// operator in the registers.
char OperatorOf(TCalcKey key) {
    switch (key) {
        case TCalcKey::ckDivide: return '/';
        case TCalcKey::ckMultiply: return '*';
        case TCalcKey::ckSubtract: return '-';
        case TCalcKey::ckAdd: return '+';
        default: return '\0';
    }
}

// Depends on the order of the enumeration: every key from ckReciprocal on counts as unary.
bool IsUnary(TCalcKey key) { return key >= TCalcKey::ckReciprocal; }

void CheckSuccess(TCalcKey key, const std::string& display, const std::string& shown, const Registers& before,
                  const Registers& after) {
    if (key <= TCalcKey::ckPoint) {
        // The key's number is the index here: 0 gives '1', 9 gives '0' and 10 the point, which is
        // '.' even when the comma is the separator.
        constexpr char kAppended[] = "1234567890.";
        Require(shown == display + kAppended[static_cast<int>(key)]);
        Require(Same(after.first, before.first) && Same(after.second, before.second) &&
                Same(after.result, before.result) && after.pending == before.pending);
    } else if (key == TCalcKey::ckClear) {
        Require(shown == " ");
    } else if (const char op = OperatorOf(key); op != '\0') {
        // The first operand is left out of the comparison because a successful operator key may
        // store the displayed number there.
        Require(shown.empty() && after.pending == op);
        Require(Same(after.second, before.second) && Same(after.result, before.result));
    } else if (key == TCalcKey::ckEquals) {
        Require(after.pending == before.pending && Same(after.first, before.first));
        // With no operator pending there is nothing to calculate, so the old result must survive
        // and is what the next check expects to be shown.
        if (before.pending == '\0') Require(Same(after.result, before.result));
        Require(shown == pirwen::FormatNumber(pirwen::Widen(after.result)));
    } else {
        Require(IsUnary(key) && after.pending == '\0');
        Require(Same(after.second, before.second) && Same(after.result, before.result));
    }
}

// The registers a failed key leaves: its earlier steps' changes only.
void CheckFailure(TCalcKey key, const std::string& display, const pirwen::Exception& error, const Registers& before,
                  const Registers& after) {
    const std::string_view name = error.ClassName();
    if (name == "EConvertError")
        Require(error.Message() == "'" + display + "' is not a valid floating point value");
    else if (name == "EZeroDivide")
        Require(error.Message() == "Floating point division by zero");
    else if (name == "EInvalidOp")
        Require(error.Message() == "Invalid floating point operation");
    else
        Require(name == "EOverflow" && error.Message() == "Floating point overflow");

    Require(Same(after.result, before.result));  // no failing key writes ResultValue
    // An overflow can come from reading the text or from the calculation after it; an unchanged
    // second operand is taken as the former. Retyping the old second operand before "=" looks the
    // same, which merely skips the pending check below. Unary keys must never change it, so for
    // them every overflow counts as reading.
    const bool reading = name == "EConvertError" || (name == "EOverflow" && Same(after.second, before.second));
    if (const char op = OperatorOf(key); op != '\0') {
        // The operator becomes pending before the text is read, so it stays replaced even though
        // the key fails.
        Require((name == "EConvertError" || name == "EOverflow") && after.pending == op);
        Require(Same(after.first, before.first) && Same(after.second, before.second));
    } else if (key == TCalcKey::ckEquals) {
        Require(after.pending == before.pending && Same(after.first, before.first));
        // The divisor is already stored when the division fails: 8 / 0 must end in EZeroDivide and
        // 0 / 0 in EInvalidOp, both with second at 0.
        if (name == "EZeroDivide") Require(after.pending == '/' && after.second == 0 && after.first != 0);
        if (name == "EInvalidOp") Require(after.pending == '/' && after.second == 0 && after.first == 0);
        if (name == "EOverflow" && !reading) Require(after.pending != '\0');
    } else {
        // A unary key drops the pending operator first and stores its operand before calculating,
        // so a failed square root of -4 leaves -4 in first.
        Require(IsUnary(key) && after.pending == '\0' && Same(after.second, before.second));
        if (reading) Require(Same(after.first, before.first));
        if (name == "EZeroDivide") Require(key == TCalcKey::ckReciprocal && after.first == 0);
        if (name == "EInvalidOp") Require(key == TCalcKey::ckSquareRoot && after.first < 0);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    // The separator outlives a single run, so it is set for every input; otherwise a result could
    // depend on the input before.
    pirwen::SetDecimalSeparator((data[0] & 1) != 0 ? ',' : '.');
    pirwen::TCalcCore core;
    std::string display;
    for (std::size_t i = 1; i < size;) {
        const std::uint8_t byte = data[i++];
        if (byte >= 220) {
            // Byte 223 takes the next 3 bytes and, being odd, appends them. At most 35 bytes are
            // taken, fewer when the input ends sooner.
            const std::size_t length = std::min<std::size_t>(byte - 220, size - i);
            const std::string typed(reinterpret_cast<const char*>(data + i), length);
            display = (byte & 1) != 0 ? display + typed : typed;
            i += length;
            continue;
        }
        const auto key = static_cast<TCalcKey>(byte % pirwen::kCalcKeyCount);
        const Registers before = Read(core);
        try {
            std::string shown = core.PressKey(key, display);
            CheckSuccess(key, display, shown, before, Read(core));
            // Reached only when the key succeeded; after a failure the old text stays and the next
            // key works on it again.
            display = std::move(shown);
        } catch (const pirwen::Exception& error) {
            CheckFailure(key, display, error, before, Read(core));
        }
        const Registers after = Read(core);
        // Holds after failed keys too: a number too large for a double must raise an error, not be
        // stored as an infinity.
        Require(std::isfinite(after.first) && std::isfinite(after.second) && std::isfinite(after.result));
        Require(after.pending == '\0' || after.pending == '+' || after.pending == '-' || after.pending == '*' ||
                after.pending == '/');
    }
    return 0;
}
