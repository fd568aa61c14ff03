#pragma once

namespace engine {

// SIGINT and SIGTERM only raise a flag; the main loop polls it, commits the save and exits.
// A second signal of the same kind ends the process at once (the handler resets itself).
// With `interruptReads`, a blocking read (a headless script waiting on its input) returns
// early so that the signal is seen at once.
void InstallQuitSignals(bool interruptReads = false);
bool QuitSignalled();

}  // namespace engine
