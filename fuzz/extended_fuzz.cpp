// The integer extended arithmetic against the x87 unit on fuzzed operands,
// through the tests' table of operations: the first byte chooses the
// operation, the next twenty are the case (two 80-bit encodings, from which
// a digit, an integer or a double's bits are also taken). Any bit of
// difference aborts.
#include <cstdint>
#include <cstdlib>
#include <iterator>

#include "x87_reference.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 21) return 0;
    pirwen::test::unit::LoadControlWord(0x037F);  // the calculator's control word
    const pirwen::test::Operation& op = pirwen::test::kOperations[data[0] % std::size(pirwen::test::kOperations)];
    const pirwen::test::Operands operands = pirwen::test::FromBytes(op.shape, data + 1);
    static const pirwen::test::X87Reference x87;
    const auto expected = op.reference(x87, operands);
    if (expected && !(op.layer(operands) == *expected)) std::abort();
    return 0;
}
