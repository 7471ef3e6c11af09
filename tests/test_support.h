// Helpers shared by the core's tests.
#pragma once

#include <cstring>
#include <string>

#include "pirwen/number_text.h"

namespace pirwen::test {

// Sets the decimal separator for one scope.
class SeparatorScope {
public:
    explicit SeparatorScope(char separator) : saved_(DecimalSeparator()) {
        SetDecimalSeparator(separator);
    }
    ~SeparatorScope() { SetDecimalSeparator(saved_); }

private:
    char saved_;
};

// True when a and b have the same encoding (so +0 and -0 differ).
inline bool SameBits(Extended a, Extended b) {
    const ExtendedBits x = Decompose(a), y = Decompose(b);
    return x.significand == y.significand && x.biasedExponent == y.biasedExponent &&
           x.negative == y.negative;
}

inline std::string NotANumberMessage(const std::string& text) {
    return "'" + text + "' is not a valid floating point value";
}

}  // namespace pirwen::test
