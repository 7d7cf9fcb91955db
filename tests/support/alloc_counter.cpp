// The allocation counter of the test programs: counting entry points of the allocator, and the first stacks.
#include "tests/support/alloc_counter.h"

#include <execinfo.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <new>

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

namespace {

constexpr int kKeptStacks = 4;
constexpr int kStackDepth = 24;

std::atomic<bool> g_counting{false};
std::atomic<long long> g_count{0};
std::atomic<const void*> g_last{nullptr};
void* g_stacks[kKeptStacks][kStackDepth];
int g_stackDepth[kKeptStacks];
// backtrace() may allocate: what it allocates inside the hook is not the measured code's.
thread_local bool t_inHook = false;

void* Counted(void* block) {
  if (!g_counting.load(std::memory_order_relaxed) || t_inHook) return block;
  t_inHook = true;
  const long long n = g_count.fetch_add(1, std::memory_order_relaxed);
  if (n < kKeptStacks) g_stackDepth[n] = backtrace(g_stacks[n], kStackDepth);
  g_last.store(block, std::memory_order_relaxed);
  t_inHook = false;
  return block;
}

}  // namespace

void StartCountingAllocations() {
  // The first backtrace() loads the unwinder, which allocates: do it before counting starts.
  static const bool warmed = [] {
    void* frames[2];
    return backtrace(frames, 2) >= 0;
  }();
  (void)warmed;
  g_count = 0;
  g_last = nullptr;
  g_counting = true;
}

long long StopCountingAllocations() {
  g_counting = false;
  return g_count.load();
}

bool CountsMalloc() { return NUBERA_COUNT_MALLOC != 0; }

const void* LastCountedAllocation() { return g_last.load(); }

void PrintCountedAllocationStacks(std::FILE* out) {
  const long long count = g_count.load();
  const int kept = count < kKeptStacks ? static_cast<int>(count) : kKeptStacks;
  for (int i = 0; i < kept; ++i) {
    std::fprintf(out, "allocation %d:\n", i + 1);
    std::fflush(out);
    backtrace_symbols_fd(g_stacks[i], g_stackDepth[i], fileno(out));
  }
}

#if NUBERA_COUNT_MALLOC
// glibc's allocator under its own names; operator new reaches it through malloc, so it is counted once.
extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* block, std::size_t size);
void* __libc_memalign(std::size_t alignment, std::size_t size);

void* malloc(std::size_t size) { return Counted(__libc_malloc(size)); }
void* calloc(std::size_t count, std::size_t size) { return Counted(__libc_calloc(count, size)); }
void* realloc(void* block, std::size_t size) { return Counted(__libc_realloc(block, size)); }
void* aligned_alloc(std::size_t alignment, std::size_t size) { return Counted(__libc_memalign(alignment, size)); }
void* memalign(std::size_t alignment, std::size_t size) { return Counted(__libc_memalign(alignment, size)); }
int posix_memalign(void** out, std::size_t alignment, std::size_t size) {
  void* block = __libc_memalign(alignment, size);
  if (block == nullptr) return ENOMEM;
  *out = Counted(block);
  return 0;
}
}
#else
void* operator new(std::size_t size) {
  if (size == 0) size = 1;
  void* block = std::malloc(size);
  if (block == nullptr) throw std::bad_alloc();
  return Counted(block);
}
void* operator new[](std::size_t size) { return operator new(size); }
void operator delete(void* block) noexcept { std::free(block); }
void operator delete[](void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }
void operator delete[](void* block, std::size_t) noexcept { std::free(block); }
// The loaders allocate with std::nothrow: those forms must pair with the replaced delete too.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  void* block = std::malloc(size == 0 ? 1 : size);
  return block == nullptr ? nullptr : Counted(block);
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept { return operator new(size, tag); }
void operator delete(void* block, const std::nothrow_t&) noexcept { std::free(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { std::free(block); }
#endif
