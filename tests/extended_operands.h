// Operands, and the driver that runs the operations table against a
// reference: a structured set (every exponent pattern crossed with every
// significand pattern and both signs), random operands (uniform in their
// bits or clustered at the same edges), and the tally of mismatches.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "extended_operations.h"
#include "extended_text.h"
#include "pirwen/soft_extended.h"

namespace pirwen::test {

using soft::Float80;

// Biased exponents: the subnormals and pseudo-denormals (0), the bottom of
// the normal range, the ends of the double range, around 1 and around 2^63
// and 2^64, near the top, and the top (infinities, NaNs, pseudo-NaNs).
inline constexpr std::uint16_t kExponentPatterns[] = {
    0, 1, 2, 64, 15308, 15309, 15310, 15360, 15361, 16382, 16383, 16384,
    16445, 16446, 16447, 17405, 17406, 17407, 17408, 32700, 32765, 32766, 32767,
};

// Significands: the integer bit alone and one ulp either side, all ones and
// one below, a single low bit, a single bit elsewhere, the quiet-NaN bit,
// halfway cases for a double (bit 10) and for a 53-bit rounding of an
// integer, and a few mixed patterns.
inline constexpr std::uint64_t kSignificandPatterns[] = {
    0x0000000000000000, 0x8000000000000000, 0x8000000000000001, 0x7FFFFFFFFFFFFFFF,
    0xFFFFFFFFFFFFFFFF, 0xFFFFFFFFFFFFFFFE, 0x0000000000000001, 0x0000000000000002,
    0x0000000100000000, 0x4000000000000000, 0xC000000000000000, 0xC000000000000001,
    0x8000000000000400, 0x8000000000000C00, 0x80000000000003FF, 0x8000000000000401,
    0xAAAAAAAAAAAAAAAA, 0xA000000000000000, 0xFFFFFFFF00000000, 0x0000000080000000,
};

inline std::vector<Float80> StructuredOperands() {
    std::vector<Float80> operands;
    for (std::uint16_t sign : {0, 0x8000})
        for (std::uint16_t e : kExponentPatterns)
            for (std::uint64_t s : kSignificandPatterns)
                operands.push_back({s, static_cast<std::uint16_t>(sign | e)});
    return operands;
}

// Where reading a long digit string takes the mantissa, for MulTenAdd: normal
// values from 2^59 (10^18) up to the top, every seventh exponent, each
// significand pattern.
inline std::vector<Float80> DigitStepOperands() {
    std::vector<Float80> operands;
    for (int e = 16383 + 59; e <= 32766; e += 7)
        for (std::uint64_t s : kSignificandPatterns)
            operands.push_back({s | 1ull << 63, static_cast<std::uint16_t>(e)});
    return operands;
}

// The rounding domain, densely: every significand pattern, as a normal
// value, from 2^-2 up to 2^64.
inline std::vector<Float80> RoundingDomainOperands() {
    std::vector<Float80> operands;
    for (int e = 16381; e <= 16383 + 63; ++e)
        for (std::uint64_t s : kSignificandPatterns) operands.push_back({s | 1ull << 63, static_cast<std::uint16_t>(e)});
    return operands;
}

// Double patterns: every exponent class crossed with fractions at the edges.
inline std::vector<std::uint64_t> DoublePatterns() {
    std::vector<std::uint64_t> patterns;
    for (std::uint64_t sign : {0ull, 1ull << 63})
        for (std::uint64_t e : {0ull, 1ull, 2ull, 1022ull, 1023ull, 1024ull, 2045ull, 2046ull, 2047ull})
            for (std::uint64_t f : {0ull, 1ull, 2ull, 0x8000000000000ull, 0x4000000000000ull, 0xFFFFFFFFFFFFFull,
                                    0x7FFFFFFFFFFFFull, 0x0000000000400ull, 0xAAAAAAAAAAAAAull})
                patterns.push_back(sign | e << 52 | f);
    return patterns;
}

inline std::vector<std::uint64_t> IntegerPatterns() {
    std::vector<std::uint64_t> patterns = {0, ~0ull, ~0ull - 1, 0xAAAAAAAAAAAAAAAAu, 10, 100};
    for (int i = 0; i < 64; ++i) {
        const std::uint64_t p = 1ull << i;
        patterns.insert(patterns.end(), {p, p - 1, p + 1, ~p});
    }
    return patterns;
}

// Each structured case of a shape: every pair of the structured operands;
// those and the rounding domain for one operand; the structured and the
// digit-step operands with every digit; the integer and double patterns.
template <class Visit>
void ForEachStructured(Shape shape, Visit visit) {
    const std::vector<Float80> operands = StructuredOperands();
    switch (shape) {
        case Shape::kTwo:
            for (Float80 a : operands)
                for (Float80 b : operands) visit(Operands{a, b, 0});
            break;
        case Shape::kOne:
            for (Float80 a : operands) visit(Operands{a, {}, 0});
            for (Float80 a : RoundingDomainOperands()) visit(Operands{a, {}, 0});
            break;
        case Shape::kDigitStep:
            for (const std::vector<Float80>& set : {operands, DigitStepOperands()})
                for (Float80 m : set)
                    for (unsigned digit = 0; digit <= 9; ++digit) visit(Operands{m, {}, digit});
            break;
        case Shape::kInteger:
            for (std::uint64_t v : IntegerPatterns()) visit(Operands{{}, {}, v});
            break;
        case Shape::kDouble:
            for (std::uint64_t bits : DoublePatterns()) visit(Operands{{}, {}, bits});
            break;
    }
}

// A small, fast generator with a fixed seed: the same operands every run.
struct Random {
    std::uint64_t state;
    std::uint64_t Next() {
        state += 0x9E3779B97F4A7C15u;
        std::uint64_t z = state;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
        return z ^ (z >> 31);
    }

    // A normal value from 2^59 up to the top, and a digit: a random step
    // of reading a long digit string.
    std::pair<Float80, unsigned> DigitStep() {
        const std::uint64_t e = Next();
        const Float80 m{Next() | 1ull << 63, static_cast<std::uint16_t>(16383 + 59 + e % (32767 - 16383 - 59))};
        return {m, static_cast<unsigned>((e >> 32) % 10)};
    }

    // Half the time uniform in all 80 bits; else an exponent pattern moved
    // by up to 3 and a significand pattern with up to two bits flipped, or a
    // random normal significand.
    Float80 Operand() {
        const std::uint64_t r = Next();
        if ((r & 1) != 0) return {Next(), static_cast<std::uint16_t>(r >> 8)};
        const int ei = static_cast<int>((r >> 8) % std::size(kExponentPatterns));
        int e = kExponentPatterns[ei] + static_cast<int>((r >> 16) % 7) - 3;
        if (e < 0) e = 0;
        if (e > 0x7FFF) e = 0x7FFF;
        std::uint64_t s;
        if ((r >> 24) % 4 == 0) {
            s = Next() | 0x8000000000000000u;
        } else {
            s = kSignificandPatterns[(r >> 28) % std::size(kSignificandPatterns)];
            if ((r >> 36) % 3 != 0) s ^= std::uint64_t{1} << ((r >> 40) % 64);
            if ((r >> 38) % 3 == 0) s ^= std::uint64_t{1} << ((r >> 48) % 64);
        }
        const std::uint16_t sign = (r >> 63) != 0 ? 0x8000 : 0;
        return {s, static_cast<std::uint16_t>(sign | e)};
    }
};

// One random case of a shape. Where a shape has two kinds of operand, the
// even and the odd i take turns: any operand, or one of the rounding domain
// (below 2^64, mostly above 1/2); any operand with a digit, or a step of
// reading a long digit string.
inline Operands RandomCase(Shape shape, Random& random, std::uint64_t i) {
    switch (shape) {
        case Shape::kTwo: {
            const Float80 a = random.Operand();
            return {a, random.Operand(), 0};
        }
        case Shape::kOne:
            if (i % 2 == 0) return {random.Operand(), {}, 0};
            return {{random.Next() | 1ull << 63, static_cast<std::uint16_t>(16382 + random.Next() % 66)}, {}, 0};
        case Shape::kDigitStep:
            if (i % 2 == 0) {
                const Float80 m = random.Operand();
                return {m, {}, random.Next() % 10};
            } else {
                const auto [m, digit] = random.DigitStep();
                return {m, {}, digit};
            }
        case Shape::kInteger: {
            const std::uint64_t v = random.Next();
            return {{}, {}, v >> (random.Next() % 64)};
        }
        case Shape::kDouble: break;
    }
    return {{}, {}, random.Next()};
}

inline std::string Describe(Shape shape, const Operands& o) {
    switch (shape) {
        case Shape::kTwo: return Hex(o.a) + " " + Hex(o.b);
        case Shape::kOne: return Hex(o.a);
        case Shape::kDigitStep: return Hex(o.a) + " " + std::to_string(o.n);
        case Shape::kInteger:
        case Shape::kDouble: break;
    }
    return std::to_string(o.n);
}

inline std::string Hex(Outcome x) {
    char text[32];
    std::snprintf(text, sizeof text, "%05X%016llX", x.high, static_cast<unsigned long long>(x.low));
    return text;
}

// Counts the cases of one operation and its mismatches, reports the first few
// and prints the counts at the end.
struct Tally {
    const char* operation;
    std::uint64_t cases = 0;
    std::uint64_t mismatches = 0;

    // detail() describes the case; it is called only for a mismatch.
    template <class Detail>
    void Check(bool same, Detail detail) {
        ++cases;
        if (same) return;
        if (++mismatches <= 10) ADD_FAILURE() << operation << " " << detail();
    }
    ~Tally() {
        std::printf("%-14s %12llu cases, %llu mismatches\n", operation, static_cast<unsigned long long>(cases),
                    static_cast<unsigned long long>(mismatches));
    }
};

// One case through the layer and the reference, counted when the reference
// decides it.
inline void Check(const Operation& op, const Reference& reference, const Operands& o, Tally& tally) {
    const std::optional<Outcome> expected = op.reference(reference, o);
    if (!expected) return;
    const Outcome mine = op.layer(o);
    tally.Check(mine == *expected,
                [&] { return Describe(op.shape, o) + ": " + Hex(mine) + ", the reference " + Hex(*expected); });
}

// Every operation of the table on its structured cases against reference:
// no mismatch, and exactly the cases that counts (by operation) says the
// reference decides.
inline void CheckStructured(const Reference& reference, const std::map<std::string, std::uint64_t>& counts) {
    for (const Operation& op : kOperations) {
        Tally tally{op.name};
        ForEachStructured(op.shape, [&](const Operands& o) { Check(op, reference, o, tally); });
        ASSERT_EQ(counts.count(op.name), 1u) << op.name << " has no count of cases";
        EXPECT_EQ(tally.cases, counts.at(op.name)) << op.name;
        EXPECT_EQ(tally.mismatches, 0u) << op.name;
    }
}

// How many random cases each operation gets: the environment's variable,
// else fallback.
inline std::uint64_t RandomCases(const char* variable, std::uint64_t fallback) {
    const char* n = std::getenv(variable);
    return n != nullptr ? std::strtoull(n, nullptr, 10) : fallback;
}

// Every operation of the table on count random cases from seed against
// reference: no mismatch.
inline void CheckRandom(const Reference& reference, std::uint64_t seed, std::uint64_t count) {
    Random random{seed};
    for (const Operation& op : kOperations) {
        Tally tally{op.name};
        for (std::uint64_t i = 0; i < count; ++i) Check(op, reference, RandomCase(op.shape, random, i), tally);
        EXPECT_EQ(tally.mismatches, 0u) << op.name;
    }
}

}  // namespace pirwen::test
