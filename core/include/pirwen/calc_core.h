// The calculator: four registers and the effect of each of its 22 keys.
#pragma once

#include <string>
#include <string_view>

#include "pirwen/extended_path.h"

namespace pirwen {
inline namespace PIRWEN_PATH {

// The keys, in the order of the window's buttons.
enum class TCalcKey {
    ckDigit1, ckDigit2, ckDigit3, ckDigit4, ckDigit5,
    ckDigit6, ckDigit7, ckDigit8, ckDigit9, ckDigit0,
    ckPoint, ckEquals,
    ckDivide, ckMultiply, ckSubtract, ckAdd,
    ckClear,
    ckReciprocal, ckSquare, ckSquareRoot, ckPercent, ckNegate,
};
inline constexpr int kCalcKeyCount = 22;

class TCalcCore {
public:
    // Performs key on the registers, given the current display text, and
    // returns the display's next text. On an error the registers stay as the
    // steps before the failing one left them, and the error propagates.
    std::string PressKey(TCalcKey key, std::string_view display);

    double FirstOperand() const noexcept { return firstOperand_; }
    double SecondOperand() const noexcept { return secondOperand_; }
    double ResultValue() const noexcept { return resultValue_; }
    // '+', '-', '*', '/' while a binary operation is pending, else '\0'.
    char PendingOperator() const noexcept { return pendingOperator_; }

private:
    std::string Operator(char op, std::string_view display);
    std::string Equals(std::string_view display);
    std::string Unary(TCalcKey key, std::string_view display);

    double firstOperand_ = 0.0;
    double secondOperand_ = 0.0;
    double resultValue_ = 0.0;
    char pendingOperator_ = '\0';
};

}  // namespace PIRWEN_PATH
}  // namespace pirwen
