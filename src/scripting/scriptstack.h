// A stack of its own for a script's run: script routines call one another through the evaluator's
// own C++ frames, so deep recursion in a script needs far more stack than a thread has. The run stays
// on the calling thread (the routines it calls touch windows), only on another stack.
#pragma once

#include <cstddef>
#include <functional>

namespace lumo::script {

// Runs f on a fresh stack of the given size, reserved but committed only as it is used, and returns
// when f returns. f must not let an exception out. f receives the lowest usable address of its
// stack, so that it can stop before overrunning it. Without such a stack (no memory) f runs here
// and receives nullptr.
void runonstack(std::size_t bytes, const std::function<void(const char* low)>& f);

// After an exception was caught on such a stack: the frames it left were never closed, and the
// address sanitizer (which stops tidying them up for stacks this large) is told they are free. Does
// nothing in other builds.
void forgetleftframes(const char* low);

}  // namespace lumo::script
