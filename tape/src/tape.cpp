/*
 * Turns a tape into tokens in one pass from left to right, and writes bytes back in a form that
 * the same pass can read. Bare tokens are looked up in a table of key names; quoted ones have
 * their escapes resolved into a typed text. The first fault ends the parse with a UsageError, so a
 * caller gets the whole list or none of it. The messages quote the tape through the same escaping
 * that Quoted uses.
 */
#include "pirwen/tape.h"

namespace pirwen::tape {
namespace {

struct KeyName {
    std::string_view name;
    TCalcKey key;
};

// Names match byte for byte and in this case only. The square root and the sign change have two
// names each, one of them plain ASCII.
constexpr KeyName kKeyNames[] = {
    {"1", TCalcKey::ckDigit1},         {"2", TCalcKey::ckDigit2},     {"3", TCalcKey::ckDigit3},
    {"4", TCalcKey::ckDigit4},         {"5", TCalcKey::ckDigit5},     {"6", TCalcKey::ckDigit6},
    {"7", TCalcKey::ckDigit7},         {"8", TCalcKey::ckDigit8},     {"9", TCalcKey::ckDigit9},
    {"0", TCalcKey::ckDigit0},         {".", TCalcKey::ckPoint},      {"=", TCalcKey::ckEquals},
    {"/", TCalcKey::ckDivide},         {"*", TCalcKey::ckMultiply},   {"-", TCalcKey::ckSubtract},
    {"+", TCalcKey::ckAdd},            {"clear", TCalcKey::ckClear},  {"1/x", TCalcKey::ckReciprocal},
    {"x2", TCalcKey::ckSquare},        {"sqrt", TCalcKey::ckSquareRoot},
    {"x\xC2\xBD", TCalcKey::ckSquareRoot},  // x½
    {"%", TCalcKey::ckPercent},        {"neg", TCalcKey::ckNegate},
    {"\xC2\xB1", TCalcKey::ckNegate},  // ±
};

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Gives -1 for anything but a hexadecimal digit, so callers must test for that before they
// calculate with it.
int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Why a byte cannot be the decimal separator; null when it can.
const char* WhySeparatorIsAmbiguous(char c) {
    // Each reason completes SeparatorNamed's sentence, "the separator ... cannot be a digit".
    if (c >= '0' && c <= '9') return "cannot be a digit";
    if (c == '+' || c == '-') return "cannot be a sign";
    if (c == 'e' || c == 'E') return "cannot be the exponent letter";
    if (c == ' ') return "cannot be a blank";
    // The casts keep bytes from 0x80 out of the negative range where char is signed. A tab is
    // refused here, as the test above matches only the space.
    if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7F)
        return "must be a printable ASCII character";
    return nullptr;
}

}  // namespace

std::optional<TCalcKey> KeyNamed(std::string_view name) {
    for (const KeyName& k : kKeyNames)
        if (k.name == name) return k.key;
    return std::nullopt;
}

// A backslash is written as \x5C, not doubled; ParseTape reads both forms. The reserved size is
// only a start, since an escaped byte takes four characters.
std::string Escaped(std::string_view text, Quote quote) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' && quote == Quote::kEscaped) {
            out += "\\\"";
        } else if (byte < 0x20 || byte >= 0x7F || c == '\\' || (c == '"' && quote == Quote::kAsHex)) {
            out += "\\x";
            out += "0123456789ABCDEF"[byte >> 4];
            out += "0123456789ABCDEF"[byte & 0xF];
        } else {
            out += c;
        }
    }
    return out;
}

std::string Quoted(std::string_view text) { return '"' + Escaped(text, Quote::kEscaped) + '"'; }

std::string Named(std::string_view token) {
    constexpr std::size_t kShown = 40;
    if (token.size() <= kShown) return Quoted(token);
    // Cut before escaping, so that the cut cannot fall inside an escape. The dots stand outside
    // the closing quote.
    return Quoted(token.substr(0, kShown)) + "...";
}

std::vector<Token> ParseTape(std::string_view tape) {
    std::vector<Token> tokens;
    std::size_t i = 0;
    while (true) {
        while (i < tape.size() && IsBlank(tape[i])) ++i;
        // The only way out without a fault; an empty or blank tape gives no tokens.
        if (i == tape.size()) return tokens;
        const std::size_t start = i;
        const std::string position = "token " + std::to_string(tokens.size() + 1);
        Token token;
        if (tape[i] == '"') {
            bool closed = false;
            // The loop's step also runs after the closing quote, so i ends one past it. Two quotes
            // with nothing between them give an empty typed text.
            for (++i; i < tape.size() && !closed; ++i) {
                const char c = tape[i];
                if (c == '"') {
                    closed = true;
                } else if (c != '\\') {
                    token.text += c;
                } else if (i + 1 < tape.size() && (tape[i + 1] == '"' || tape[i + 1] == '\\')) {
                    token.text += tape[++i];
                } else if (i + 3 < tape.size() && tape[i + 1] == 'x' && HexValue(tape[i + 2]) >= 0 &&
                           HexValue(tape[i + 3]) >= 0) {
                    // For \x41 this adds 4 * 16 + 1 = 65, "A". Moving on by 3 reaches the last
                    // digit, and the loop's step passes it.
                    token.text += static_cast<char>(HexValue(tape[i + 2]) * 16 + HexValue(tape[i + 3]));
                    i += 3;
                } else {
                    // A lone backslash at the end of the tape also lands here; substr then stops
                    // at the tape's end.
                    throw UsageError{position + ": unknown escape in " +
                                     Named(tape.substr(start, i + 2 - start)) +
                                     " (use \\\", \\\\ or \\xHH)"};
                }
            }
            if (!closed) throw UsageError{position + ": unterminated quote in " + Named(tape.substr(start))};
            // Refuses "12"+ and "1""2", which would otherwise read as two tokens with no blank
            // between them.
            if (i < tape.size() && !IsBlank(tape[i])) {
                std::size_t end = i;
                while (end < tape.size() && !IsBlank(tape[end])) ++end;
                throw UsageError{position + ": a blank must follow the closing quote in " +
                                 Named(tape.substr(start, end - start))};
            }
        } else {
            while (i < tape.size() && !IsBlank(tape[i])) ++i;
            // A bare token runs to the next blank, so a quote inside it is part of the name, and
            // 12 is looked up as one name and refused.
            token.key = KeyNamed(tape.substr(start, i - start));
            if (!token.key)
                throw UsageError{position + ": unknown key " + Named(tape.substr(start, i - start)) +
                                 " (keys are pressed one by one, \"1 2\"; a number can be typed, \"\\\"12\\\"\")"};
        }
        // For a typed text the spelling includes its quotes and unresolved escapes, and key stays
        // empty, which tells the two kinds apart.
        token.spelling = tape.substr(start, i - start);
        tokens.push_back(std::move(token));
    }
}

char SeparatorNamed(std::string_view value) {
    // Refuses the empty text too, so that value[0] below exists; a separator of several UTF-8
    // bytes fails here.
    if (value.size() != 1) throw UsageError{"the separator must be one byte, not " + Named(value)};
    if (const char* why = WhySeparatorIsAmbiguous(value[0]))
        throw UsageError{"the separator " + Named(value) + " " + why};
    return value[0];
}

}  // namespace pirwen::tape
