/*
 * Keeps one process-wide hook behind a mutex and passes each message to it.
 */
#include "numlib/numlibmessage.h"

#include <mutex>

namespace lumo {

namespace {
std::mutex hookmutex;
messagehook currenthook;
}  // namespace

void setmessagehook(messagehook hook) {
  std::lock_guard lock(hookmutex);
  currenthook = std::move(hook);
}

void numlibmessage(const std::string& text, messagekind kind) {
  messagehook hook;
  {
    std::lock_guard lock(hookmutex);
    // Copied so the hook runs unlocked and may itself call setmessagehook.
    hook = currenthook;
  }
  if (hook) hook(kind, text);
}

}  // namespace lumo
