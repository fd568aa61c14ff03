#pragma once

namespace engine {

// SIGINT and SIGTERM only raise a flag; the main loop polls it, commits the save and exits.
// A second signal of the same kind ends the process at once (the handler resets itself).
void InstallQuitSignals();
bool QuitSignalled();

}  // namespace engine
