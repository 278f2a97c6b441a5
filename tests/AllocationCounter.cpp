// The replacement operator new behind OperatorNewCalls().
#include "AllocationCounter.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<uint64_t> g_operatorNewCalls{0};
}  // namespace

namespace testing_alloc {
uint64_t OperatorNewCalls() { return g_operatorNewCalls.load(); }
}  // namespace testing_alloc

// Out of line, or GCC inlines the free() and then warns that it meets a pointer from new.
[[gnu::noinline]] void* operator new(std::size_t size) {
  g_operatorNewCalls.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
[[gnu::noinline]] void operator delete(void* p) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept { std::free(p); }
// The nothrow form too (std::stable_sort's scratch buffer takes it and gives it back through
// the sized delete above): left to the runtime, its memory would be handed to free().
[[gnu::noinline]] void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  g_operatorNewCalls.fetch_add(1, std::memory_order_relaxed);
  return std::malloc(size ? size : 1);
}
[[gnu::noinline]] void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
