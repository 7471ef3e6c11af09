// For the page's tests only: linked into a second build of the page's
// module, it replaces the module's operator new with one that the page's
// tests can make fail, once, as an allocation fails when memory runs out.
#include <cstdlib>
#include <new>

namespace {
bool g_failNext = false;
}

extern "C" void pirwen_fail_next_allocation() { g_failNext = true; }

void* operator new(std::size_t size) {
    if (g_failNext) {
        g_failNext = false;
        throw std::bad_alloc();
    }
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}

void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
