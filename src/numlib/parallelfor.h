// Independent pieces of one computation on all cores. Each index of [0, count) is handed to body once,
// in an order nobody may rely on; body writes only what belongs to its index, so that the results are
// the same on any number of cores. A fault thrown by body ends the remaining work and reaches the
// caller (the first one thrown).
#pragma once

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace lumo {

// Called before each piece of work of a long computation with the pieces done and their total; it
// may end the computation by throwing.
using Tstepfunction = std::function<void(double done, double total)>;

inline int parallelworkers() {
  const unsigned cores = std::thread::hardware_concurrency();
  return static_cast<int>(std::clamp(cores, 1u, 64u));
}

template <class Body>
void parallelfor(std::int64_t count, Body&& body) {
  const int workers = static_cast<int>(std::min<std::int64_t>(parallelworkers(), count));
  if (workers <= 1) {
    for (std::int64_t i = 0; i < count; ++i)
      body(i);
    return;
  }
  std::atomic<std::int64_t> next{0};
  std::atomic<bool> failed{false};
  std::exception_ptr fault;
  std::mutex faultlock;
  auto run = [&] {
    for (;;) {
      const std::int64_t i = next.fetch_add(1);
      if (i >= count || failed.load()) return;
      try {
        body(i);
      } catch (...) {
        std::lock_guard<std::mutex> hold(faultlock);
        if (!fault) fault = std::current_exception();
        failed = true;
      }
    }
  };
  std::vector<std::thread> threads;
  threads.reserve(static_cast<std::size_t>(workers - 1));
  for (int t = 1; t < workers; ++t)
    threads.emplace_back(run);
  run();
  for (std::thread& t : threads)
    t.join();
  if (fault) std::rethrow_exception(fault);
}

}  // namespace lumo
