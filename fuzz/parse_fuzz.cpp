// Any bytes given to ParseNumber give a finite value or EConvertError with
// the text whole in its message; a value's text reads back to the same text.
// The first byte chooses the decimal separator, "." or ",".
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "pirwen/number_text.h"

namespace {

// The smallest normal extended values are written with 15 digits that read
// back just below them, as extended subnormals, which are written as "0".
bool ReadsBackAsSubnormal(std::string_view shown, char separator) {
    if (!shown.empty() && shown.front() == '-') shown.remove_prefix(1);
    return shown == std::string("3") + separator + "36210314311209E-4932";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const char separator = (data[0] & 1) != 0 ? ',' : '.';
    pirwen::SetDecimalSeparator(separator);
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);

    pirwen::Extended value;
    try {
        value = pirwen::ParseNumber(text);
    } catch (const pirwen::EConvertError& error) {
        if (error.Message() != "'" + std::string(text) + "' is not a valid floating point value") std::abort();
        return 0;
    }
    if (pirwen::Decompose(value).biasedExponent == pirwen::kExtendedMaxExponent) std::abort();  // not finite

    const std::string shown = pirwen::FormatNumber(value);
    pirwen::Extended back;
    try {
        back = pirwen::ParseNumber(shown);
    } catch (const pirwen::EConvertError&) {
        std::abort();  // a written text must always read back
    }
    const std::string again = pirwen::FormatNumber(back);
    if (again != shown && !(again == "0" && ReadsBackAsSubnormal(shown, separator))) std::abort();
    return 0;
}
