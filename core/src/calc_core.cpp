#include "pirwen/calc_core.h"

#include "pirwen/number_text.h"

namespace pirwen {
inline namespace PIRWEN_PATH {
namespace {

// The character each appending key adds; the point key always adds '.',
// whatever the decimal separator.
char AppendedCharacter(TCalcKey key) noexcept {
    constexpr char kDigits[] = "1234567890";
    return key == TCalcKey::ckPoint ? '.' : kDigits[static_cast<int>(key)];
}

std::string Appended(std::string_view display, char c) {
    std::string text;
    text.reserve(display.size() + 1);
    text.append(display);
    text += c;
    return text;
}

// Division of the "=" and reciprocal keys: a zero divisor faults before
// anything is computed, 0/0 as an invalid operation.
Extended Divide(Extended dividend, Extended divisor) {
    if (Equal(divisor, kExtendedZero)) {
        if (Equal(dividend, kExtendedZero)) throw EInvalidOp();
        throw EZeroDivide();
    }
    return Div(dividend, divisor);
}

Extended Binary(char op, Extended left, Extended right) {
    switch (op) {
        case '+': return Add(left, right);
        case '-': return Sub(left, right);
        case '*': return Mul(left, right);
        default: return Divide(left, right);
    }
}

}  // namespace

std::string TCalcCore::PressKey(TCalcKey key, std::string_view display) {
    switch (key) {
        case TCalcKey::ckEquals: return Equals(display);
        case TCalcKey::ckDivide: return Operator('/', display);
        case TCalcKey::ckMultiply: return Operator('*', display);
        case TCalcKey::ckSubtract: return Operator('-', display);
        case TCalcKey::ckAdd: return Operator('+', display);
        case TCalcKey::ckClear: return " ";
        case TCalcKey::ckReciprocal:
        case TCalcKey::ckSquare:
        case TCalcKey::ckSquareRoot:
        case TCalcKey::ckPercent:
        case TCalcKey::ckNegate: return Unary(key, display);
        default: return Appended(display, AppendedCharacter(key));
    }
}

// The operator is recorded first, so it stays even when reading fails.
std::string TCalcCore::Operator(char op, std::string_view display) {
    pendingOperator_ = op;
    firstOperand_ = StoreDouble(ParseNumber(display));
    return "";
}

// Leaves FirstOperand and PendingOperator alone, so that "=" repeats.
std::string TCalcCore::Equals(std::string_view display) {
    secondOperand_ = StoreDouble(ParseNumber(display));
    if (pendingOperator_ != '\0')
        resultValue_ = StoreDouble(
            Binary(pendingOperator_, Widen(firstOperand_), Widen(secondOperand_)));
    return FormatNumber(Widen(resultValue_));
}

// Drops any pending operation, even when reading then fails. The result is
// shown at full extended precision and stored nowhere.
std::string TCalcCore::Unary(TCalcKey key, std::string_view display) {
    pendingOperator_ = '\0';
    firstOperand_ = StoreDouble(ParseNumber(display));
    const Extended x = Widen(firstOperand_);
    Extended result;
    switch (key) {
        case TCalcKey::ckReciprocal: result = Divide(kExtendedOne, x); break;
        case TCalcKey::ckSquare: result = Mul(x, x); break;
        case TCalcKey::ckSquareRoot:
            if (Less(x, kExtendedZero)) throw EInvalidOp();  // negative subnormals too; -0 is not below zero
            result = Sqrt(x);
            break;
        case TCalcKey::ckPercent: result = Div(x, kExtendedHundred); break;
        default: result = Neg(x); break;
    }
    return FormatNumber(result);
}

}  // namespace PIRWEN_PATH
}  // namespace pirwen
