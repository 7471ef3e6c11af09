// pirwen-keys: runs key tapes through the calculator core and prints what the
// display shows. A tape is a line of tokens separated by blanks: key names
// ("1", "+", "x2", "sqrt", ...) and typed texts in double quotes, which
// replace the display as typing into it does.
#include <charconv>
#include <cstdio>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pirwen/calc_core.h"
#include "pirwen/errors.h"
#include "pirwen/number_text.h"
#include "pirwen/rules.h"

namespace {

using pirwen::TCalcKey;

constexpr std::string_view kProgram = "pirwen-keys";

constexpr std::string_view kHelp =
    "Usage: pirwen-keys [--trace] [--separator C] [TOKEN...]\n"
    "Runs a key tape through Pirwen's calculator and prints the display.\n"
    "\n"
    "The arguments, joined with blanks, form one tape; without arguments each\n"
    "line of standard input is a tape. Every tape starts on a fresh calculator\n"
    "with an empty display.\n"
    "\n"
    "Tokens:\n"
    "  0 .. 9  .  =  /  *  -  +  clear  1/x  x2  sqrt (or x\xC2\xBD)  %  neg (or \xC2\xB1)\n"
    "  \"TEXT\"   typed text that replaces the display; \\\" \\\\ and \\xHH stand for\n"
    "           a quote, a backslash and any byte\n"
    "\n"
    "Options:\n"
    "  --trace          one line per token: the token, the display, the registers\n"
    "                   FirstOperand, SecondOperand, ResultValue and the pending\n"
    "                   operator\n"
    "  --separator C    the decimal separator, one printable ASCII character other\n"
    "                   than a digit, a sign, e, E or a blank (default \".\")\n"
    "  --help           this text\n"
    "  --version        the version\n"
    "\n"
    "Output: one line per tape; bytes below 0x20, 0x7F, bytes from 0x80, the\n"
    "backslash and (outside --trace) the double quote are written as \\xHH.\n"
    "\n"
    "Exit status: 0 when every key succeeded, 1 when a key raised an error (the\n"
    "tapes still run to their end), 2 for a usage error.\n";

struct KeyName {
    std::string_view name;
    TCalcKey key;
};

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

std::optional<TCalcKey> KeyNamed(std::string_view name) {
    for (const KeyName& k : kKeyNames)
        if (k.name == name) return k.key;
    return std::nullopt;
}

// One token of a tape: a key, or a typed text.
struct Token {
    std::string_view spelling;  // as written in the tape
    std::optional<TCalcKey> key;
    std::string text;           // the typed text, escapes resolved
};

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// How Escaped writes a double quote.
enum class Quote { kAsIs, kAsHex, kEscaped };

// Text made safe for a terminal and unambiguous: every byte below 0x20, 0x7F,
// every byte from 0x80 and the backslash as \xHH; the double quote as asked.
// Nothing the program prints can then drive the terminal or break a line.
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

// Text as a quoted token; reading it back gives the same bytes.
std::string Quoted(std::string_view text) { return '"' + Escaped(text, Quote::kEscaped) + '"'; }

// A token as a usage message names it: quoted, and cut when it is long.
std::string Named(std::string_view token) {
    constexpr std::size_t kShown = 40;
    if (token.size() <= kShown) return Quoted(token);
    return Quoted(token.substr(0, kShown)) + "...";
}

struct UsageError {
    std::string message;
};

// Splits a tape into tokens. Throws UsageError naming the token and its
// position (counted from 1) for an unknown key name or a malformed text.
std::vector<Token> ParseTape(std::string_view tape) {
    std::vector<Token> tokens;
    std::size_t i = 0;
    while (true) {
        while (i < tape.size() && IsBlank(tape[i])) ++i;
        if (i == tape.size()) return tokens;
        const std::size_t start = i;
        const std::string position = "token " + std::to_string(tokens.size() + 1);
        Token token;
        if (tape[i] == '"') {
            bool closed = false;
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
                    token.text += static_cast<char>(HexValue(tape[i + 2]) * 16 + HexValue(tape[i + 3]));
                    i += 3;
                } else {
                    throw UsageError{position + ": unknown escape in " +
                                     Named(tape.substr(start, i + 2 - start)) +
                                     " (use \\\", \\\\ or \\xHH)"};
                }
            }
            if (!closed) throw UsageError{position + ": unterminated quote in " + Named(tape.substr(start))};
            if (i < tape.size() && !IsBlank(tape[i])) {
                std::size_t end = i;
                while (end < tape.size() && !IsBlank(tape[end])) ++end;
                throw UsageError{position + ": a blank must follow the closing quote in " +
                                 Named(tape.substr(start, end - start))};
            }
        } else {
            while (i < tape.size() && !IsBlank(tape[i])) ++i;
            token.key = KeyNamed(tape.substr(start, i - start));
            if (!token.key)
                throw UsageError{position + ": unknown key " + Named(tape.substr(start, i - start)) +
                                 " (keys are pressed one by one, \"1 2\"; a number can be typed, \"\\\"12\\\"\")"};
        }
        token.spelling = tape.substr(start, i - start);
        tokens.push_back(std::move(token));
    }
}

// The shortest text that reads back to the same double.
std::string Shortest(double d) {
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, d);
    return std::string(buffer, result.ptr);
}

// Why a byte cannot be the decimal separator: it would make a display text
// mean something else, or not show. Null when it can.
const char* WhySeparatorIsAmbiguous(char c) {
    if (c >= '0' && c <= '9') return "cannot be a digit";
    if (c == '+' || c == '-') return "cannot be a sign";
    if (c == 'e' || c == 'E') return "cannot be the exponent letter";
    if (c == ' ') return "cannot be a blank";
    if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7F)
        return "must be a printable ASCII character";
    return nullptr;
}

struct Options {
    bool trace = false;
    char separator = '.';
};

// Runs one tape on a fresh calculator; returns false when a key failed.
bool RunTape(std::string_view tape, std::size_t line, const Options& options) {
    const std::vector<Token> tokens = ParseTape(tape);
    pirwen::TCalcCore core;
    std::string display;
    bool ok = true;
    for (std::size_t k = 0; k < tokens.size(); ++k) {
        const Token& token = tokens[k];
        if (!token.key) {
            display = token.text;
        } else {
            try {
                display = core.PressKey(*token.key, display);
            } catch (const pirwen::Exception& error) {
                ok = false;
                std::cout.flush();
                std::cerr << kProgram << ": line " << line << ", token " << (k + 1) << " " << Named(token.spelling)
                          << ": " << Escaped(pirwen::rules::WithClosingPeriod(error.Message()), Quote::kAsIs)
                          << '\n';
            }
        }
        if (options.trace) {
            const char pending = core.PendingOperator();
            // A typed text is written as a quoted token that reads back the same.
            std::cout << (token.key ? Escaped(token.spelling, Quote::kAsIs) : Quoted(token.text)) << '\t'
                      << Quoted(display) << "\tfirst=" << Shortest(core.FirstOperand())
                      << " second=" << Shortest(core.SecondOperand()) << " result=" << Shortest(core.ResultValue())
                      << " pending=" << (pending == '\0' ? std::string("none") : std::string(1, pending)) << '\n';
        }
    }
    // Between double quotes, the line reads back as the display's bytes.
    if (!options.trace) std::cout << Escaped(display, Quote::kAsHex) << '\n';
    return ok;
}

int Usage(const std::string& message) {
    std::cout.flush();
    std::cerr << kProgram << ": " << message << "\nTry 'pirwen-keys --help'.\n";
    return 2;
}

int Main(int argc, char** argv) {
    Options options;
    int i = 1;
    for (; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--") {
            ++i;
            break;
        }
        if (arg.substr(0, 2) != "--") break;
        if (arg == "--help") {
            std::cout << kHelp;
            return 0;
        }
        if (arg == "--version") {
            std::cout << kProgram << ' ' << PIRWEN_VERSION << '\n';
            return 0;
        }
        if (arg == "--trace") {
            options.trace = true;
        } else if (arg == "--separator" || arg.substr(0, 12) == "--separator=") {
            std::string_view value;
            if (arg == "--separator") {
                if (++i == argc) return Usage("--separator needs a character");
                value = argv[i];
            } else {
                value = arg.substr(12);
            }
            if (value.size() != 1) return Usage("the separator must be one byte, not " + Named(value));
            if (const char* why = WhySeparatorIsAmbiguous(value[0]))
                return Usage("the separator " + Named(value) + " " + why);
            options.separator = value[0];
        } else {
            return Usage("unknown option " + Named(arg));
        }
    }
    pirwen::SetDecimalSeparator(options.separator);

    bool ok = true;
    try {
        if (i < argc) {
            std::string tape;
            for (int k = i; k < argc; ++k) {
                if (k > i) tape += ' ';
                tape += argv[k];
            }
            ok = RunTape(tape, 1, options);
        } else {
            std::string tape;
            for (std::size_t line = 1; std::getline(std::cin, tape); ++line) {
                if (!tape.empty() && tape.back() == '\r') tape.pop_back();
                try {
                    ok = RunTape(tape, line, options) && ok;
                } catch (UsageError& error) {
                    error.message = "line " + std::to_string(line) + ", " + error.message;
                    throw;
                }
            }
        }
    } catch (const UsageError& error) {
        return Usage(error.message);
    }
    std::cout.flush();
    return ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    std::ios::sync_with_stdio(false);
    return Main(argc, argv);
}
