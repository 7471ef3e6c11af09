// pirwen-keys: runs key tapes (pirwen/tape.h) through the calculator core and
// prints what the display shows.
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
#include "pirwen/tape.h"

namespace {

using pirwen::tape::Escaped;
using pirwen::tape::Named;
using pirwen::tape::Quote;
using pirwen::tape::Quoted;
using pirwen::tape::Token;
using pirwen::tape::UsageError;

// Turns the arguments or the lines of standard input into key tapes and presses their keys on a
// calculator core. Main reads the options, sets the decimal separator before a tape runs, and
// hands each tape to RunTape, which carries the display text from key to key. A failed key is
// reported and its tape goes on, while a UsageError ends the run with status 2.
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

// The shortest text that reads back to the same double.
std::string Shortest(double d) {
    // The longest shortest form of a double has 24 characters, as in -2.2250738585072014e-308, so
    // 32 bytes suffice and the error code needs no check. to_chars writes no terminator;
    // result.ptr marks the end.
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, d);
    return std::string(buffer, result.ptr);
}

struct Options {
    bool trace = false;
    char separator = '.';
};

// Runs one tape on a fresh calculator; returns false when a key failed.
bool RunTape(std::string_view tape, std::size_t line, const Options& options) {
    // The whole tape is parsed before its first key, so a UsageError thrown here leaves no output
    // from this tape.
    const std::vector<Token> tokens = pirwen::tape::ParseTape(tape);
    pirwen::TCalcCore core;
    std::string display;
    bool ok = true;
    for (std::size_t k = 0; k < tokens.size(); ++k) {
        const Token& token = tokens[k];
        if (!token.key) {
            display = token.text;
        } else {
            try {
                // When PressKey throws, the assignment is skipped: display keeps its text from
                // before the key, and the next token works on that.
                display = core.PressKey(*token.key, display);
            } catch (const pirwen::Exception& error) {
                ok = false;
                // Standard output is buffered and standard error is not; flushing first keeps the
                // message after the lines of earlier tokens.
                std::cout.flush();
                std::cerr << kProgram << ": line " << line << ", token " << (k + 1) << " " << Named(token.spelling)
                          << ": " << Escaped(pirwen::rules::WithClosingPeriod(error.Message()), Quote::kAsIs)
                          << '\n';
            }
        }
        if (options.trace) {
            // A failed key gets its trace line too, with the registers as the error left them.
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

// Returns the exit status for a usage error, so that callers can return its result directly.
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
        // The first argument without a leading "--" starts the tape, so a lone "-" is a token, and
        // a "--trace" after the first token is no longer read as an option.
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
                // Steps onto the value here; the loop's own increment then moves past it.
                if (++i == argc) return Usage("--separator needs a character");
                value = argv[i];
            } else {
                // 12 is the length of "--separator=", so "--separator=," yields ",".
                value = arg.substr(12);
            }
            try {
                options.separator = pirwen::tape::SeparatorNamed(value);
            } catch (const UsageError& error) {
                return Usage(error.message);
            }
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
                // getline removes only the line feed, so a line ending in CR LF would otherwise
                // leave the CR in the tape.
                if (!tape.empty() && tape.back() == '\r') tape.pop_back();
                try {
                    // RunTape stands left of && so that it runs even after an earlier tape failed;
                    // the other way round, short-circuiting would skip it.
                    ok = RunTape(tape, line, options) && ok;
                } catch (UsageError& error) {
                    // The handler catches by non-const reference and rethrows the same object, so
                    // the added line number reaches the outer handler. Later lines are not run.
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
    // Has to come before the first input or output.
    std::ios::sync_with_stdio(false);
    return Main(argc, argv);
}
