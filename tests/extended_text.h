// 80-bit encodings and comparison results as text, the one way the tests,
// the golden vectors and tests/vectors/extended_encodings.txt write them:
// "SSSSMMMMMMMMMMMMMMMM", the sign and exponent, then the significand, in
// upper-case hex.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "pirwen/soft_extended.h"

namespace pirwen::test {

inline std::string Hex(soft::Float80 x) {
    char text[24];
    std::snprintf(text, sizeof text, "%04X%016llX", x.signExponent, static_cast<unsigned long long>(x.significand));
    return text;
}

inline soft::Float80 FromHex(const std::string& text) {
    return {std::stoull(text.substr(4), nullptr, 16), static_cast<std::uint16_t>(std::stoul(text.substr(0, 4), nullptr, 16))};
}

inline const char* OrderingName(soft::Ordering o) {
    switch (o) {
        case soft::Ordering::kLess: return "less";
        case soft::Ordering::kEqual: return "equal";
        case soft::Ordering::kGreater: return "greater";
        case soft::Ordering::kUnordered: break;
    }
    return "unordered";
}

}  // namespace pirwen::test
