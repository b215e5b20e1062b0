/*
 * Holds one process-wide callback in an atomic pointer; a call loads it once, then tests and runs
 * it.
 */
#include "numlib/eventloop.h"

#include <atomic>

namespace lumo {

namespace {
std::atomic<processmessageshook> currenthook{nullptr};
}  // namespace

void setprocessmessageshook(processmessageshook hook) { currenthook.store(hook); }

void numlibprocessmessages() {
  if (processmessageshook hook = currenthook.load()) hook();
}

}  // namespace lumo
