#include "scripting/scriptstack.h"

#include <sys/mman.h>
#include <ucontext.h>

#include <cstdint>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#include <sanitizer/common_interface_defs.h>
#define LUMO_FIBERS 1
#endif

namespace lumo::script {

namespace scriptstack {

struct switchstate {
  ucontext_t caller, callee;
  const std::function<void(const char*)>* fn;
  const char* low;
  [[maybe_unused]] const void* callerbottom = nullptr;
  [[maybe_unused]] size_t callersize = 0;
  [[maybe_unused]] void* fake = nullptr;
};

// makecontext passes int arguments only: the state's address arrives in two halves.
void entry(unsigned hi, unsigned lo) {
  auto* s = reinterpret_cast<switchstate*>((uintptr_t(hi) << 32) | uintptr_t(lo));
#ifdef LUMO_FIBERS
  __sanitizer_finish_switch_fiber(nullptr, &s->callerbottom, &s->callersize);
#endif
  (*s->fn)(s->low);
#ifdef LUMO_FIBERS
  __sanitizer_start_switch_fiber(nullptr, s->callerbottom, s->callersize);
#endif
  swapcontext(&s->callee, &s->caller);
}

}  // namespace scriptstack

void runonstack(std::size_t bytes, const std::function<void(const char* low)>& f) {
  using namespace scriptstack;
  constexpr size_t guard = 1 << 16;
  void* mem = mmap(nullptr, bytes + guard, PROT_READ | PROT_WRITE,
                   MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE | MAP_STACK, -1, 0);
  if (mem == MAP_FAILED) return f(nullptr);
  // An overrun meets a page that cannot be touched rather than other memory.
  mprotect(mem, guard, PROT_NONE);
  switchstate s;
  s.fn = &f;
  s.low = static_cast<const char*>(mem) + guard;
  getcontext(&s.callee);
  s.callee.uc_stack.ss_sp = static_cast<char*>(mem) + guard;
  s.callee.uc_stack.ss_size = bytes;
  s.callee.uc_link = nullptr;
  const auto addr = reinterpret_cast<uintptr_t>(&s);
  makecontext(&s.callee, reinterpret_cast<void (*)()>(&entry), 2, unsigned(addr >> 32),
              unsigned(addr & 0xFFFFFFFFu));
#ifdef LUMO_FIBERS
  __sanitizer_start_switch_fiber(&s.fake, s.callee.uc_stack.ss_sp, bytes);
#endif
  swapcontext(&s.caller, &s.callee);
#ifdef LUMO_FIBERS
  __sanitizer_finish_switch_fiber(s.fake, nullptr, nullptr);
#endif
#ifdef LUMO_FIBERS
  // The next run may get the same addresses.
  __asan_unpoison_memory_region(static_cast<char*>(mem) + guard, bytes);
#endif
  munmap(mem, bytes + guard);
}

void forgetleftframes([[maybe_unused]] const char* low) {
#ifdef LUMO_FIBERS
  if (!low) return;
  char here = 0;
  // Everything below this frame, less a margin for the call that does the unpoisoning.
  const char* top = &here - 4096;
  if (top > low) __asan_unpoison_memory_region(low, size_t(top - low));
#endif
}

}  // namespace lumo::script
