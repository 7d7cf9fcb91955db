// Counts every allocation of this test binary while counting is on: the global operator new, plain and
// nothrow (replaced here) and, outside AddressSanitizer builds (whose runtime owns malloc), malloc, calloc and realloc.
#include "alloc_counter.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<bool> g_counting{false};
std::atomic<long> g_count{0};
inline void Note() {
  if (g_counting.load(std::memory_order_relaxed)) g_count.fetch_add(1, std::memory_order_relaxed);
}
}  // namespace

void StartCountingAllocations() {
  g_count = 0;
  g_counting = true;
}

long StopCountingAllocations() {
  g_counting = false;
  return g_count.load();
}

#if defined(__SANITIZE_ADDRESS__)
#define NUBERA_COUNT_MALLOC 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define NUBERA_COUNT_MALLOC 0
#endif
#endif
#ifndef NUBERA_COUNT_MALLOC
#define NUBERA_COUNT_MALLOC 1
#endif

bool CountsMalloc() { return NUBERA_COUNT_MALLOC != 0; }

#if NUBERA_COUNT_MALLOC
extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t n, std::size_t size);
void* __libc_realloc(void* p, std::size_t size);
void __libc_free(void* p);

void* malloc(std::size_t size) {
  Note();
  return __libc_malloc(size);
}
void* calloc(std::size_t n, std::size_t size) {
  Note();
  return __libc_calloc(n, size);
}
void* realloc(void* p, std::size_t size) {
  Note();
  return __libc_realloc(p, size);
}
void free(void* p) { __libc_free(p); }
}
#endif

void* operator new(std::size_t size) {
  Note();
  if (size == 0) size = 1;
  void* p = std::malloc(size);
  if (p == nullptr) throw std::bad_alloc();
  return p;
}
void* operator new[](std::size_t size) { return operator new(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
// The loaders allocate with std::nothrow: those forms must pair with the replaced delete too.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  Note();
  return std::malloc(size == 0 ? 1 : size);
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept { return operator new(size, tag); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
