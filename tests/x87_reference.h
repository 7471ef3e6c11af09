// The x87 unit as a reference of the operations table: it decides every
// operand but the rounding to an integer outside 0 <= x < 2^64, where the
// unit's integer store means something else.
#pragma once

#include "extended_operations.h"
#include "x87_unit.h"

namespace pirwen::test {

class X87Reference final : public Reference {
public:
    std::optional<Float80> Add(Float80 a, Float80 b) const override { return unit::Add(a, b); }
    std::optional<Float80> Sub(Float80 a, Float80 b) const override { return unit::Sub(a, b); }
    std::optional<Float80> Mul(Float80 a, Float80 b) const override { return unit::Mul(a, b); }
    std::optional<Float80> Div(Float80 a, Float80 b) const override { return unit::Div(a, b); }
    std::optional<Float80> Sqrt(Float80 a) const override { return unit::Sqrt(a); }
    std::optional<soft::Ordering> Compare(Float80 a, Float80 b) const override { return unit::Compare(a, b); }
    std::optional<std::uint64_t> ToDouble(Float80 a) const override { return unit::ToDouble(a); }
    std::optional<std::uint64_t> RoundToUInt64(Float80 a) const override {
        const long double v = unit::Load(a);
        if (!(v >= 0 && v < 0x1p64L)) return std::nullopt;  // NaNs too
        return unit::RoundToUInt64(a);
    }
    std::optional<Float80> FromDouble(std::uint64_t bits) const override { return unit::FromDouble(bits); }
    std::optional<Float80> FromUInt64(std::uint64_t v) const override { return unit::FromUInt64(v); }
};

}  // namespace pirwen::test
