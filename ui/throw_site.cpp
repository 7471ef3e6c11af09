// Records the return address of every C++ throw before handing it to the C++
// run time's own __cxa_throw. Declared here without <cxxabi.h>, whose
// declaration has the same signature.
#include "throw_site.h"

#include <dlfcn.h>

#include <typeinfo>

namespace {
thread_local const void* g_lastThrowSite = nullptr;
using CxaThrow = void (*)(void*, std::type_info*, void (*)(void*));
}  // namespace

const void* LastThrowSite() noexcept { return g_lastThrowSite; }

extern "C" [[noreturn]] void __cxa_throw(void* object, std::type_info* type, void (*destroy)(void*)) {
    g_lastThrowSite = __builtin_return_address(0);
    static const auto next = reinterpret_cast<CxaThrow>(dlsym(RTLD_NEXT, "__cxa_throw"));
    next(object, type, destroy);
    __builtin_unreachable();
}
