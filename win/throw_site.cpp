#include "throw_site.h"

#include <typeinfo>

// The program is linked with -Wl,--wrap=__cxa_throw: every throw, also those
// inside the static C++ library, comes here first and records its caller.
namespace {
const void* g_lastThrowSite = nullptr;
}

extern "C" {
[[noreturn]] void __real___cxa_throw(void* object, std::type_info* type, void (*destroy)(void*));

[[noreturn]] void __wrap___cxa_throw(void* object, std::type_info* type, void (*destroy)(void*)) {
    g_lastThrowSite = __builtin_return_address(0);
    __real___cxa_throw(object, type, destroy);
}
}

const void* LastThrowSite() noexcept { return g_lastThrowSite; }
