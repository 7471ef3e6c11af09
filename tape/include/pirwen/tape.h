// Key tapes: a line of tokens separated by blanks, each a key name ("1", "+",
// "x2", "sqrt", ...) or a typed text in double quotes, which replaces the
// display as typing into it does. pirwen-keys and the web page's tape
// address read the same syntax.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pirwen/calc_core.h"

namespace pirwen::tape {

// One token of a tape: a key, or a typed text.
struct Token {
    std::string_view spelling;  // as written in the tape
    std::optional<TCalcKey> key;
    std::string text;           // the typed text, escapes resolved
};

// A tape or an option that cannot be used; the message names the fault.
struct UsageError {
    std::string message;
};

// The key a name stands for: the caption, or sqrt and neg for x½ and ±.
std::optional<TCalcKey> KeyNamed(std::string_view name);

// Splits a tape into tokens. Throws UsageError naming the token and its
// position (counted from 1) for an unknown key name or a malformed text.
// The tokens' spellings point into tape.
std::vector<Token> ParseTape(std::string_view tape);

// How Escaped writes a double quote.
enum class Quote { kAsIs, kAsHex, kEscaped };

// Text made safe for a terminal and unambiguous: every byte below 0x20, 0x7F,
// every byte from 0x80 and the backslash as \xHH; the double quote as asked.
// Nothing a program prints through it can drive a terminal or break a line.
std::string Escaped(std::string_view text, Quote quote);

// Text as a quoted token; reading it back gives the same bytes.
std::string Quoted(std::string_view text);

// A token as a usage message names it: quoted, and cut when it is long.
std::string Named(std::string_view token);

// The decimal separator that a tape's run names: one printable ASCII byte
// other than a digit, a sign, e, E or a blank, any of which would make a
// display text mean something else, or not show. Throws UsageError naming
// the fault otherwise.
char SeparatorNamed(std::string_view value);

}  // namespace pirwen::tape
