#include "engine/QuitSignals.h"

#include <atomic>
#include <csignal>

namespace engine {

namespace {

// Lock-free so that the handler may touch it; nothing else happens inside the handler.
std::atomic<bool> quitFlag{false};
static_assert(std::atomic<bool>::is_always_lock_free);

extern "C" void OnQuitSignal(int) {
  quitFlag.store(true, std::memory_order_relaxed);
}

}  // namespace

void InstallQuitSignals(bool interruptReads) {
  struct sigaction action {};
  action.sa_handler = OnQuitSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESETHAND | (interruptReads ? 0 : SA_RESTART);
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
}

bool QuitSignalled() {
  return quitFlag.load(std::memory_order_relaxed);
}

}  // namespace engine
