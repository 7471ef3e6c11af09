// Every operation of the integer extended layer, in one table: its name,
// which operands a case gives it, the layer's own function, and the same
// operation written with a reference arithmetic's primitives. The x87 unit
// (tests/x87_reference.h) and MPFR (tests/extended_mpfr_test.cpp) are such
// references, each deciding only its own domain. The differential tests and
// the fuzzer run this table; adding an operation is one row.
#pragma once

#include <cstdint>
#include <cstring>
#include <optional>

#include "pirwen/soft_extended.h"

namespace pirwen::test {

using soft::Float80;

// What a case gives an operation.
enum class Shape {
    kTwo,        // a and b
    kOne,        // a
    kDigitStep,  // a and a digit 0 .. 9 in n
    kInteger,    // an unsigned integer in n
    kDouble,     // a double's bits in n
};

struct Operands {
    Float80 a{};
    Float80 b{};
    std::uint64_t n = 0;
};

// Any result as bits: an encoding, a double's bits, an integer, or an
// ordering.
struct Outcome {
    std::uint64_t low = 0;
    std::uint32_t high = 0;
    friend bool operator==(Outcome, Outcome) = default;
};
inline Outcome Of(Float80 x) { return {x.significand, x.signExponent}; }
inline Outcome Of(std::uint64_t v) { return {v, 0x10000}; }
inline Outcome Of(soft::Ordering o) { return {static_cast<std::uint64_t>(o), 0x20000}; }
inline Outcome Of(double d) {
    std::uint64_t bits;
    std::memcpy(&bits, &d, sizeof bits);
    return Of(bits);
}

template <class T>
std::optional<Outcome> Of(std::optional<T> x) {
    if (!x) return std::nullopt;
    return Of(*x);
}

// A reference arithmetic: its primitives, each empty where the reference
// decides nothing (outside its domain).
class Reference {
public:
    virtual ~Reference() = default;
    virtual std::optional<Float80> Add(Float80 a, Float80 b) const = 0;
    virtual std::optional<Float80> Sub(Float80 a, Float80 b) const = 0;
    virtual std::optional<Float80> Mul(Float80 a, Float80 b) const = 0;
    virtual std::optional<Float80> Div(Float80 a, Float80 b) const = 0;
    virtual std::optional<Float80> Sqrt(Float80 a) const = 0;
    virtual std::optional<soft::Ordering> Compare(Float80 a, Float80 b) const = 0;
    virtual std::optional<std::uint64_t> ToDouble(Float80 a) const = 0;  // the double's bits
    virtual std::optional<std::uint64_t> RoundToUInt64(Float80 a) const = 0;
    virtual std::optional<Float80> FromDouble(std::uint64_t bits) const = 0;
    virtual std::optional<Float80> FromUInt64(std::uint64_t v) const = 0;
};

struct Operation {
    const char* name;
    Shape shape;
    Outcome (*layer)(const Operands&);
    std::optional<Outcome> (*reference)(const Reference&, const Operands&);
};

inline double DoubleOf(std::uint64_t bits) {
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
}

// Add(Mul(m, 10), digit), with the reference's own two roundings.
inline std::optional<Outcome> ReferenceMulTenAdd(const Reference& r, const Operands& o) {
    const std::optional<Float80> ten = r.FromUInt64(10), digit = r.FromUInt64(o.n);
    if (!ten || !digit) return std::nullopt;
    const std::optional<Float80> product = r.Mul(o.a, *ten);
    if (!product) return std::nullopt;
    return Of(r.Add(*product, *digit));
}

using R = const Reference&;
using O = const Operands&;
inline const Operation kOperations[] = {
    {"Add", Shape::kTwo, [](O o) { return Of(soft::Add(o.a, o.b)); }, [](R r, O o) { return Of(r.Add(o.a, o.b)); }},
    {"Sub", Shape::kTwo, [](O o) { return Of(soft::Sub(o.a, o.b)); }, [](R r, O o) { return Of(r.Sub(o.a, o.b)); }},
    {"Mul", Shape::kTwo, [](O o) { return Of(soft::Mul(o.a, o.b)); }, [](R r, O o) { return Of(r.Mul(o.a, o.b)); }},
    {"Div", Shape::kTwo, [](O o) { return Of(soft::Div(o.a, o.b)); }, [](R r, O o) { return Of(r.Div(o.a, o.b)); }},
    // The division by a divisor's reciprocal, which the scaling by negative
    // powers of ten uses, against the reference's one division.
    {"DivByReciprocal", Shape::kTwo, [](O o) { return Of(soft::Div(o.a, soft::MakeDivisor(o.b))); },
     [](R r, O o) { return Of(r.Div(o.a, o.b)); }},
    {"Compare", Shape::kTwo, [](O o) { return Of(soft::Compare(o.a, o.b)); },
     [](R r, O o) { return Of(r.Compare(o.a, o.b)); }},
    {"Sqrt", Shape::kOne, [](O o) { return Of(soft::Sqrt(o.a)); }, [](R r, O o) { return Of(r.Sqrt(o.a)); }},
    {"ToDouble", Shape::kOne, [](O o) { return Of(soft::ToDouble(o.a)); }, [](R r, O o) { return Of(r.ToDouble(o.a)); }},
    {"RoundToUInt64", Shape::kOne, [](O o) { return Of(soft::RoundToUInt64(o.a)); },
     [](R r, O o) { return Of(r.RoundToUInt64(o.a)); }},
    // The step of reading a digit.
    {"MulTenAdd", Shape::kDigitStep, [](O o) { return Of(soft::MulTenAdd(o.a, static_cast<unsigned>(o.n))); },
     ReferenceMulTenAdd},
    {"FromDouble", Shape::kDouble, [](O o) { return Of(soft::FromDouble(DoubleOf(o.n))); },
     [](R r, O o) { return Of(r.FromDouble(o.n)); }},
    {"FromUInt64", Shape::kInteger, [](O o) { return Of(soft::FromUInt64(o.n)); },
     [](R r, O o) { return Of(r.FromUInt64(o.n)); }},
};

// A case from 20 bytes: two encodings (significand, then sign and exponent,
// little-endian); a digit from b's first byte, or an integer or a double's
// bits from a's eight.
inline Operands FromBytes(Shape shape, const std::uint8_t* p) {
    Operands o;
    std::memcpy(&o.a.significand, p, 8);
    std::memcpy(&o.a.signExponent, p + 8, 2);
    std::memcpy(&o.b.significand, p + 10, 8);
    std::memcpy(&o.b.signExponent, p + 18, 2);
    if (shape == Shape::kDigitStep) o.n = p[10] % 10;
    if (shape == Shape::kInteger || shape == Shape::kDouble) o.n = o.a.significand;
    return o;
}

}  // namespace pirwen::test
