/*
 * Replaces the global operator new and delete to count the live bytes and their highest total, so
 * a test can call Start, run some code and read its cost from Peak.
 */
#include "PeakBytes.h"

#include <atomic>
#include <cstdlib>
#include <malloc.h>
#include <new>

namespace {

std::atomic<std::int64_t> Held{0};
std::atomic<std::int64_t> Most{0};
std::int64_t AtStart = 0;

} // namespace

void* operator new(std::size_t Size) {
    void* p = std::malloc(Size == 0 ? 1 : Size);
    if (!p)
        throw std::bad_alloc();
    const std::int64_t now = Held += std::int64_t(malloc_usable_size(p));
    std::int64_t most = Most.load();
    // A failed exchange reloads most, so the loop ends once another thread has stored a higher
    // value.
    while (now > most && !Most.compare_exchange_weak(most, now)) {
    }
    return p;
}

void operator delete(void* P) noexcept {
    if (!P)
        return;
    Held -= std::int64_t(malloc_usable_size(P));
    std::free(P);
}

void operator delete(void* P, std::size_t) noexcept {
    operator delete(P);
}

namespace PeakBytes {

void Start() {
    AtStart = Held.load();
    Most = AtStart;
}

std::int64_t Peak() {
    return Most.load() - AtStart;
}

} // namespace PeakBytes
