// Display text to an extended value, in two stages: the syntax is checked and
// split into a plain DecimalText, then the value is computed from it.
#include <algorithm>
#include <cstdint>

#include "pirwen/number_text.h"

namespace pirwen {
namespace {

struct DecimalText {
    bool negative = false;
    std::string_view integerDigits;
    std::string_view fractionDigits;
    std::int64_t exponent = 0;  // -4999 .. 4999
};

bool IsDigit(char c) noexcept { return c >= '0' && c <= '9'; }

// Exponent digits are read only while the exponent so far is below this; a
// digit left unread then makes the text invalid, so exponents stop at 4999.
constexpr std::int64_t kExponentReadLimit = 500;

// Splits text into its parts; false when it is not a number. Only the space
// (code 32) counts as a blank.
bool Scan(std::string_view text, char separator, DecimalText& out) noexcept {
    const char* p = text.data();
    const char* const end = p + text.size();
    auto digitsFrom = [&](const char* start) {
        while (p != end && IsDigit(*p)) ++p;
        return std::string_view(start, static_cast<std::size_t>(p - start));
    };

    while (p != end && *p == ' ') ++p;
    if (p != end && (*p == '+' || *p == '-')) out.negative = *p++ == '-';
    out.integerDigits = digitsFrom(p);
    bool hasSeparator = false;
    if (p != end && *p == separator) {
        hasSeparator = true;
        ++p;
        out.fractionDigits = digitsFrom(p);
    }
    if (out.integerDigits.empty() && !hasSeparator) return false;

    if (p != end && (*p == 'E' || *p == 'e')) {
        ++p;
        bool negativeExponent = false;
        if (p != end && (*p == '+' || *p == '-')) negativeExponent = *p++ == '-';
        std::int64_t exponent = 0;
        while (p != end && IsDigit(*p) && exponent < kExponentReadLimit)
            exponent = exponent * 10 + (*p++ - '0');
        if (p != end && IsDigit(*p)) return false;
        out.exponent = negativeExponent ? -exponent : exponent;
    }
    while (p != end && *p == ' ') ++p;
    return p == end;
}

// The mantissa M of all digits, integer digits first:
//     for each digit d: M := M * 10, then M := M + d   (each step rounded)
// While M has at most 19 digits from its first nonzero one it is below
// 10^19 < 2^64, so it is accumulated exactly in an integer and converted once.
// From the 20th such digit on, the steps go on in extended arithmetic.
// Once M has overflowed to infinity it stays there; the loop stops early.
Extended Mantissa(const DecimalText& number) noexcept {
    constexpr int kExactDigits = 19;
    std::uint64_t exact = 0;
    int significant = 0;
    Extended wide = 0.0L;
    bool isWide = false;
    for (std::string_view digits : {number.integerDigits, number.fractionDigits}) {
        for (char c : digits) {
            const unsigned d = static_cast<unsigned>(c - '0');
            if (isWide) {
                wide = Add(Mul(wide, 10.0L), static_cast<Extended>(d));
                if (IsInfinite(wide)) return wide;
            } else if (significant < kExactDigits) {
                exact = exact * 10 + d;
                if (exact != 0) ++significant;
            } else {
                isWide = true;
                wide = Add(Mul(FromUInt64(exact), 10.0L), static_cast<Extended>(d));
            }
        }
    }
    return isWide ? wide : FromUInt64(exact);
}

// |n| at which ScaleByPowerOfTen gives infinity or zero whatever the value.
constexpr std::int64_t kScaleClamp = 5120;

[[noreturn]] void RaiseNotANumber(std::string_view text) {
    constexpr std::string_view kTail = "' is not a valid floating point value";
    std::string message;
    message.reserve(text.size() + kTail.size() + 1);
    message += '\'';
    message += text;
    message += kTail;
    throw EConvertError(std::move(message));
}

}  // namespace

Extended ParseNumber(std::string_view text) {
    const char separator = DecimalSeparator();
    DecimalText number;
    if (!Scan(text, separator, number)) RaiseNotANumber(text);

    FpuGuard guard;
    const Extended mantissa = Mantissa(number);
    const std::int64_t n = std::clamp<std::int64_t>(
        number.exponent - static_cast<std::int64_t>(number.fractionDigits.size()),
        -kScaleClamp, kScaleClamp);
    Extended value = ScaleByPowerOfTen(mantissa, static_cast<int>(n));
    if (number.negative) value = Neg(value);
    // An overflow of any step is an error, also that of the digits alone,
    // which a large negative n would otherwise scale back to zero.
    if (IsInfinite(mantissa) || IsInfinite(value)) RaiseNotANumber(text);
    return value;
}

}  // namespace pirwen
