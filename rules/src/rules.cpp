/*
 * Turns raw values from a front end into the words it shows or speaks, keeping no state between
 * calls. For the title, the file name is cut out of the path first, then decoded, lowered and
 * encoded again one code point at a time, with undecodable bytes copied through. An error goes
 * through separate steps whose order matters: the exception becomes words, the words get their
 * closing period, and the UTF-16 form is shortened and given break points. The start-up text is
 * built on its own and decides on its period by a narrower test.
 */
#include "pirwen/rules.h"

#include <new>

#include "pirwen/errors.h"

namespace pirwen::rules {
namespace {

// Lower case of one code point, for the alphabets whose capitals map by a
// fixed offset or in pairs; any other code point is returned unchanged.
char32_t ToLower(char32_t c) {
    // 0xD7 is the multiplication sign, which sits among the capitals but has no small letter.
    if ((c >= U'A' && c <= U'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7)) return c + 0x20;
    if (c >= 0x100 && c <= 0x17F) {  // Latin Extended-A: capitals and small letters in pairs
        if (c == 0x130) return U'i';
        if (c == 0x178) return 0xFF;
        // Capitals are even up to U+0137 and from U+014A to U+0177, and odd in the other
        // stretches. U+0141 is odd where capitals are odd, so it becomes U+0142, while U+0142
        // stays.
        const bool capitalIsEven = (c < 0x139) || (c >= 0x14A && c < 0x179);
        if (c == 0x138 || c == 0x149 || c == 0x17F) return c;
        return ((c % 2 == 0) == capitalIsEven) ? c + 1 : c;
    }
    if (c >= 0x391 && c <= 0x3AB && c != 0x3A2) return c + 0x20;  // Greek
    if (c >= 0x410 && c <= 0x42F) return c + 0x20;                 // Cyrillic
    if (c >= 0x400 && c <= 0x40F) return c + 0x50;
    return c;
}

// Decodes the UTF-8 sequence at text[i]; returns its length, or 0 when the
// bytes there are not a well-formed sequence.
std::size_t Decode(std::string_view text, std::size_t i, char32_t& c) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(i);
    std::size_t length;
    if (lead < 0x80) {
        c = lead;
        return 1;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        c = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        c = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        c = lead & 0x07;
    } else {
        return 0;
    }
    // Checked before the loop, so that a sequence cut off by the end of the text is refused
    // without reading past it.
    if (i + length > text.size()) return 0;
    for (std::size_t k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) return 0;
        c = (c << 6) | (byte(i + k) & 0x3F);
    }
    const char32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
    // Refuses overlong forms, surrogates and values beyond Unicode. E0 80 AF passes the loop with
    // c = 0x2F, below the 0x800 that three bytes must reach. c has been written even then, so
    // callers must test the length before using it.
    if (c < smallest[length] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return 0;
    return length;
}

// Appends c as UTF-8. It checks nothing, so c must be a valid code point, such as one that Decode
// accepted.
void Encode(char32_t c, std::string& out) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

bool IsHighSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLowSurrogate(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// The blanks at which a line of the box may already wrap: the separators
// (spaces, line and paragraph) and the control characters that break a line.
bool IsBlank(char16_t unit) {
    return (unit >= 0x09 && unit <= 0x0D) || unit == 0x20 || unit == 0x85 || unit == 0xA0 || unit == 0x1680 ||
           (unit >= 0x2000 && unit <= 0x200A) || unit == 0x2028 || unit == 0x2029 || unit == 0x202F ||
           unit == 0x205F || unit == 0x3000;
}

}  // namespace

std::string ApplicationTitle(std::string_view executablePath) {
#ifdef _WIN32
    constexpr std::string_view kSeparators = "\\/";
#else
    constexpr std::string_view kSeparators = "/";
#endif
    std::string_view name = executablePath;
    if (const auto slash = name.find_last_of(kSeparators); slash != std::string_view::npos)
        name.remove_prefix(slash + 1);
    // Done after the directory is gone, so that dots in the directory do not count:
    // "/opt/v1.2/calc" gives "calc". A name that starts with a dot ends up empty.
    name = name.substr(0, name.find('.'));

    std::string title;
    title.reserve(name.size());
    std::size_t i = 0;
    char32_t c;
    if (!name.empty()) {  // the first character stays as it is
        const std::size_t length = Decode(name, 0, c);
        // An undecodable first byte is kept alone, and the loop goes on at the next byte.
        i = length == 0 ? 1 : length;
        title.append(name.substr(0, i));
    }
    while (i < name.size()) {
        if (const std::size_t length = Decode(name, i, c); length != 0) {
            Encode(ToLower(c), title);
            i += length;
        } else {
            title += name[i++];
        }
    }
    return title;
}

std::string SpokenConfirmation(TCalcKey key, std::string_view display) {
    switch (key) {
        case TCalcKey::ckAdd: return "plus";
        case TCalcKey::ckSubtract: return "minus";
        case TCalcKey::ckMultiply: return "times";
        case TCalcKey::ckDivide: return "divided by";
        case TCalcKey::ckClear: return "blank";
        default: return std::string(display);
    }
}

char DecimalSeparatorOf(std::string_view localeSeparator) {
    // U+066B, two bytes in UTF-8, gives "." just as an empty text does.
    return localeSeparator.size() == 1 ? localeSeparator.front() : '.';
}

std::string WithClosingPeriod(std::string_view message) {
    std::string shown(message);
    // The cast matters where char is signed: bytes from 0x80 would be negative there and never get
    // a period.
    if (!shown.empty() && static_cast<unsigned char>(shown.back()) > '.') shown += '.';
    return shown;
}

std::u16string ShownMessage(std::u16string_view message) {
    constexpr std::size_t kShownLength = 240;
    constexpr std::size_t kLongestUnbrokenRun = 60;

    std::u16string shortened;
    if (message.size() > kShownLength) {
        std::size_t headLength = kShownLength / 2;
        std::size_t tailStart = message.size() - kShownLength / 2;
        if (IsHighSurrogate(message[headLength - 1])) --headLength;  // never split a pair
        if (IsLowSurrogate(message[tailStart])) ++tailStart;
        shortened.append(message.substr(0, headLength)).append(u" \u2026 ").append(message.substr(tailStart));
        // The view now points into shortened, which is declared outside this block so that it
        // outlives the loop below.
        message = shortened;
    }
    std::u16string shown;
    shown.reserve(message.size() + message.size() / kLongestUnbrokenRun);
    std::size_t run = 0;  // characters since the last blank
    for (const char16_t unit : message) {
        if (IsBlank(unit)) {
            run = 0;
        } else if (!IsLowSurrogate(unit) && ++run > kLongestUnbrokenRun) {
            // Low surrogates are not counted, so a break never falls inside a pair. The unit about
            // to be added opens the next run, hence 1 and not 0: 130 unbroken letters get breaks
            // before the 61st and the 121st.
            shown += kBreakOpportunity;
            run = 1;
        }
        shown += unit;
    }
    return shown;
}

std::string StartupFailureText(std::string_view className, std::string_view module, std::uint64_t address,
                               std::string_view message) {
    char digits[16];
    // Fills from the last digit back, which also writes the leading zeros: 0x4012A0 gives
    // 00000000004012A0.
    for (int i = 15; i >= 0; --i, address >>= 4) digits[i] = "0123456789ABCDEF"[address & 0xF];
    std::string text = "Exception ";
    text.append(className).append(" in module ").append(module).append(" at ");
    text.append(digits, sizeof digits).append(".\n").append(message);
    // Only a period counts as an ending here: "Stop!" becomes "Stop!.", where WithClosingPeriod
    // would add nothing.
    if (!message.empty() && message.back() != '.') text += '.';
    return text + '\n';
}

// Rethrows the error to sort it by type. Handlers are tried in order, so std::bad_alloc must stand
// before its base std::exception, or its what() would be returned. The pointer must hold an
// exception.
std::string ErrorMessage(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const Exception& e) {
        return e.Message();
    } catch (const std::bad_alloc&) {
        return std::string(kOutOfMemory);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return {};
    }
}

}  // namespace pirwen::rules
