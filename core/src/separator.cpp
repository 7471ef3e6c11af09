/*
 * Keeps one process-wide decimal separator, '.' until set, in an atomic so that threads may read
 * and change it concurrently.
 */
#include <atomic>

#include "pirwen/number_text.h"

namespace pirwen {
inline namespace PIRWEN_PATH {
namespace {
std::atomic<char> g_separator{'.'};
}

char DecimalSeparator() noexcept { return g_separator.load(std::memory_order_relaxed); }

void SetDecimalSeparator(char separator) noexcept {
    g_separator.store(separator, std::memory_order_relaxed);
}

}  // namespace PIRWEN_PATH
}  // namespace pirwen
