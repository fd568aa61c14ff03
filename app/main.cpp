// factorytown: the game in a window, or headless from a script (see --help).
#include <fmt/format.h>
#include <malloc.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>

#include "app/GameSession.h"
#include "app/InputFile.h"
#include "app/Options.h"
#include "app/Paths.h"
#include "app/ScriptReader.h"
#include "app/Settings.h"
#include "engine/Log.h"
#include "engine/QuitSignals.h"
#ifdef FT_HAVE_FRONTEND
#include "frontend/Window.h"
#endif

namespace {

// A file named by --save that is neither empty nor an SQLite database is someone else's:
// moving it aside and writing a save in its place would lose it. A garbled save of ours
// keeps its backup beside it and is repaired from it instead.
std::string ForeignSave(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return {};
  // Not even opened: a FIFO would hold the start for ever, a device is nobody's save.
  if (!S_ISREG(st.st_mode)) return fmt::format("--save {} is {}", path, InputFile::KindOf(st.st_mode));
  if (st.st_size == 0 || ::stat((path + ".bak").c_str(), &st) == 0) return {};
  InputFile file = InputFile::Open(path);
  if (!file.ok() && file.error() == 0) return fmt::format("--save {} is not a regular file", path);
  char header[16] = {};
  const bool read = file.ok() && ::read(file.fd(), header, sizeof header) == static_cast<ssize_t>(sizeof header);
  if (read && std::memcmp(header, "SQLite format 3", 16) == 0) return {};
  return fmt::format("--save {} is not a save database; refusing to replace it", path);
}

}  // namespace

int main(int argc, char** argv) {
  const auto started = std::chrono::steady_clock::now();
#ifdef __GLIBC__
  // Pictures (the art file, layers, a dim's backdrop) come and go in blocks of up to a
  // canvas: on pages of their own they go back to the system when freed. glibc would
  // otherwise raise this threshold to the largest block freed and keep the heap at its peak.
  mallopt(M_MMAP_THRESHOLD, 128 * 1024);
  // One heap for every thread: glibc gives each thread that allocates a heap of its own,
  // which keeps what it freed for that thread alone (about 0.6 MiB for the loader's, the
  // web fetch's and the sound's). None of them allocates often enough to wait on another.
  mallopt(M_ARENA_MAX, 1);
#endif
  Options options;
  Options::ParseResult parsed = options.Parse(argc, argv);
  switch (parsed.action) {
    case Options::Action::Help:
      std::cout << Options::HelpText();
      return 0;
    case Options::Action::Version:
      std::cout << "factorytown " << FT_VERSION << "\n";
      return 0;
    case Options::Action::Error:
      std::cerr << "factorytown: " << parsed.error << "\n" << Options::HelpHint() << "\n";
      return parsed.exitStatus;
    case Options::Action::Run:
      break;
  }

  if (!options.saveFile.empty()) {
    if (std::string problem = ForeignSave(options.saveFile); !problem.empty()) {
      std::cerr << "factorytown: " << problem << "\n";
      return 2;
    }
  }
  // A script file is opened before anything else is made; only a regular file is read.
  std::optional<InputFile> scriptFile;
  if (options.headless && !options.script.empty() && options.script != "-") {
    scriptFile = InputFile::Open(options.script);
    if (!scriptFile->ok()) {
      std::cerr << "error: cannot read script " << options.script << ": " << scriptFile->problem() << "\n";
      return 2;
    }
  }
  Paths paths = Paths::Resolve(options.saveFile, options.settingsFile);
  if (options.saveFile.empty()) {
    if (std::string problem = InputFile::NotRegular(paths.saveFile); !problem.empty()) {
      std::cerr << "factorytown: cannot open the save " << paths.saveFile << ": " << problem << "\n";
      return 2;
    }
  }
  if (std::string problem = paths.CreateFolders(); !problem.empty()) {
    std::cerr << "factorytown: " << problem << "\n";
    return 2;
  }
  // The terminal gets warnings; information lines go to the log file, unless asked for.
  engine::Log::SetInfoToTerminal(options.verbose);
  engine::Log::OpenFile(paths.logFile);

  Settings settings;
  Settings::LoadResult loaded = settings.Load(paths.settingsFile);
  if (!loaded.ok) {
    std::cerr << "factorytown: bad settings: " << loaded.error << "\n";
    return 2;
  }

  GameSession::Config config;
  config.headless = options.headless;
  config.saveFile = paths.saveFile;
  config.seed = options.seed.value_or(std::random_device{}());
  config.clockUrl = options.clockUrl;
  config.artCacheFolder = paths.cacheFolder;
  config.settings = settings;

  if (options.headless) {
    ScriptReader script =
        scriptFile ? ScriptReader(scriptFile->fd(), options.script) : ScriptReader(STDIN_FILENO, "standard input");
    // Until the game has started, SIGTERM and SIGINT end the process at once: nothing has
    // been played that a commit would keep, and the save is safe against a kill.
    GameSession session(std::move(config));
    if (session.saveInUse()) {
      std::cerr << "factorytown: the save " << paths.saveFile << " is in use by another game\n";
      return 2;
    }
    // A script read from a pipe may wait for its next line: the signal interrupts the read.
    engine::InstallQuitSignals(true);
    int status = session.RunScript(script, std::cout, std::cerr);
    return session.Finish(status, std::cerr);
  }

  // The window's file beside the settings is read at the start, where a FIFO would hold it.
  const std::string windowFile = (std::filesystem::path(paths.settingsFile).parent_path() / "window.ini").string();
  if (std::string problem = InputFile::NotRegular(windowFile); !problem.empty()) {
    std::cerr << "factorytown: cannot read the window file " << windowFile << ": " << problem << "\n";
    return 2;
  }

#ifdef FT_HAVE_FRONTEND
  engine::InstallQuitSignals();
  // The window opens as it was last closed; the command line overrides that, and the
  // settings file gives the first start's size.
  frontend::WindowOptions window;
  window.statePath = windowFile;
  const frontend::WindowState last = frontend::WindowState::Load(window.statePath);
  window.width = options.windowWidth.value_or(last.HasSize() ? last.width : settings.windowWidth);
  window.height = options.windowHeight.value_or(last.HasSize() ? last.height : settings.windowHeight);
  window.fullscreen = options.fullscreen.value_or(last.HasSize() ? last.fullscreen : settings.fullscreen);
  if (!options.windowWidth && !options.windowHeight) {
    window.x = last.x;
    window.y = last.y;
  }
  window.startedAt = started;
  // The game loads on another thread while this one opens the window and its renderer.
  std::unique_ptr<GameSession> session;
  int status = frontend::RunWindowWhileLoading(window, [&]() -> engine::Engine& {
    session = std::make_unique<GameSession>(std::move(config));
    return session->engine();
  });
  return session->Finish(status, std::cerr);
#else
  std::cerr << "factorytown: built without a window; use --headless\n";
  return 2;
#endif
}
