// Replays the lines of the golden vectors of tests/vectors/, written by the
// exact reference model tools/reference.py, through the real core: each
// line's answer in the line's own form, the line itself when the core agrees.
// Every call into the core runs as around(call), so that a test can make the
// call under conditions of its own.
#pragma once

#include <cstdint>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "extended_text.h"
#include "key_names.h"
#include "pirwen/calc_core.h"
#include "pirwen/number_text.h"
#include "test_support.h"

namespace pirwen::test::vectors {

// Splits a vector line into fields: bare words, and quoted texts with
// \" \\ and \xHH resolved.
inline std::vector<std::string> Fields(const std::string& line) {
    std::vector<std::string> fields;
    std::size_t i = 0;
    while (i < line.size()) {
        if (line[i] == ' ') {
            ++i;
            continue;
        }
        std::string field;
        if (line[i] == '"') {
            for (++i; i < line.size() && line[i] != '"'; ++i) {
                if (line[i] != '\\') {
                    field += line[i];
                } else if (line[i + 1] == 'x') {
                    field += static_cast<char>(std::stoi(line.substr(i + 2, 2), nullptr, 16));
                    i += 3;
                } else {
                    field += line[++i];
                }
            }
            ++i;  // the closing quote
        } else {
            while (i < line.size() && line[i] != ' ') field += line[i++];
        }
        fields.push_back(field);
    }
    return fields;
}

inline std::string Hex(std::uint64_t bits, int digits) {
    std::ostringstream out;
    out << std::uppercase << std::hex;
    out.width(digits);
    out.fill('0');
    out << bits;
    return out.str();
}

inline std::string DoubleHex(double d) {
    std::uint64_t bits;  // by memcpy: not every C++20 library has std::bit_cast
    std::memcpy(&bits, &d, sizeof bits);
    return Hex(bits, 16);
}

// Bytes as the vector files quote them.
inline std::string Quoted(const std::string& text) {
    std::string out = "\"";
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (byte >= 0x20 && byte < 0x7F) {
            out += c;
        } else {
            out += "\\x" + Hex(byte, 2);
        }
    }
    return out + '"';
}

inline const std::map<std::string, TCalcKey> kKeys = [] {
    std::map<std::string, TCalcKey> keys;
    for (const KeyName& k : kKeyNames) keys.emplace(k.name, k.key);
    return keys;
}();

// The state of a key-tape replay between lines.
struct Tape {
    std::optional<pirwen::TCalcCore> core;
    std::string display;
};

// How a call into the core is made: around(call) runs call(), under
// whatever conditions the test sets.
using Around = std::function<void(const std::function<void()>&)>;

// Each kind of line, answered in the line's own form.
inline std::string ReplayParse(const std::vector<std::string>& f, Tape&, const Around& around) {
    pirwen::test::SeparatorScope separator(f.at(1).at(0));
    std::string result;
    try {
        Extended value{};
        around([&] { value = pirwen::ParseNumber(f.at(2)); });
        result = pirwen::test::Hex(value);
    } catch (const pirwen::EConvertError& error) {
        result = error.Message() == pirwen::test::NotANumberMessage(f.at(2)) ? "EConvertError" : "wrong message";
    }
    return "parse " + Quoted(f[1]) + " " + Quoted(f[2]) + " " + result;
}

inline std::string ReplayFormat(const std::vector<std::string>& f, Tape&, const Around& around) {
    pirwen::test::SeparatorScope separator(f.at(1).at(0));
    const Extended value = FromHex(f.at(2));
    std::string text;
    around([&] { text = pirwen::FormatNumber(value); });
    return "format " + Quoted(f[1]) + " " + f[2] + " " + Quoted(text);
}

inline std::string ReplayScale(const std::vector<std::string>& f, Tape&, const Around& around) {
    const Extended value = FromHex(f.at(1));
    const int k = std::stoi(f.at(2));
    Extended scaled{};
    around([&] { scaled = pirwen::ScaleByPowerOfTen(value, k); });
    return "scale " + f[1] + " " + f[2] + " " + pirwen::test::Hex(scaled);
}

inline std::string ReplayStore(const std::vector<std::string>& f, Tape&, const Around& around) {
    std::string result;
    try {
        const Extended value = FromHex(f.at(1));
        double stored = 0;
        around([&] { stored = pirwen::StoreDouble(value); });
        result = DoubleHex(stored);
    } catch (const pirwen::EOverflow&) {
        result = "EOverflow";
    }
    return "store " + f[1] + " " + result;
}

// A tape starts a fresh calculator under the separator it names.
inline std::string ReplayTape(const std::vector<std::string>& f, Tape& tape, const Around&) {
    tape.core.emplace();
    tape.display.clear();
    pirwen::SetDecimalSeparator(f.at(2).at(0));
    return "tape " + f.at(1) + " " + Quoted(f[2]);
}

// A key of the tape, or a text typed over the display; then the registers.
inline std::string ReplayKey(const std::vector<std::string>& f, Tape& tape, const Around& around) {
    const std::string& token = f.at(1);
    std::string outcome = "ok";
    const auto key = kKeys.find(token);
    if (key == kKeys.end()) {
        tape.display = token;  // a typed text
    } else {
        try {
            std::string shown;
            around([&] { shown = tape.core->PressKey(key->second, tape.display); });
            tape.display = std::move(shown);
        } catch (const pirwen::Exception& error) {
            outcome = std::string(error.ClassName()) + " " + Quoted(error.Message());
        }
    }
    const char pending = tape.core->PendingOperator();
    return "key " + (key == kKeys.end() ? Quoted(token) : token) + " " + Quoted(tape.display) + " " +
           DoubleHex(tape.core->FirstOperand()) + " " + DoubleHex(tape.core->SecondOperand()) + " " +
           DoubleHex(tape.core->ResultValue()) + " " + (pending == '\0' ? std::string("none") : std::string(1, pending)) +
           " " + outcome;
}

using Handler = std::string (*)(const std::vector<std::string>&, Tape&, const Around&);
inline const std::map<std::string, Handler> kHandlers = {
    {"parse", ReplayParse}, {"format", ReplayFormat}, {"scale", ReplayScale},
    {"store", ReplayStore}, {"tape", ReplayTape},     {"key", ReplayKey},
};

// The core's answer to one vector line, in the line's own form: the line
// itself when the core agrees.
inline std::string Replay(const std::vector<std::string>& f, Tape& tape, const Around& around) {
    const auto handler = kHandlers.find(f.at(0));
    return handler == kHandlers.end() ? "unknown line kind " + f.at(0) : handler->second(f, tape, around);
}

// The vector lines of one file of tests/vectors/, comments left out, each with
// its line number.
inline std::vector<std::pair<int, std::string>> ReadLines(const std::string& name) {
    std::ifstream file(std::string(PIRWEN_VECTORS_DIR) + "/" + name, std::ios::binary);
    std::vector<std::pair<int, std::string>> lines;
    std::string line;
    for (int number = 1; std::getline(file, line); ++number)
        if (!line.empty() && line[0] != '#') lines.emplace_back(number, line);
    return lines;
}

inline const char* const kFiles[] = {"parse.txt", "format.txt", "scale.txt", "store.txt", "keys.txt"};

}  // namespace pirwen::test::vectors
