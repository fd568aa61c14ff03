// factorytown: the game in a window, or headless from a script (see --help).
#include <fmt/format.h>

#include <filesystem>
#include <fstream>
#include <iostream>

#include "app/GameSession.h"
#include "app/Options.h"
#include "app/Paths.h"
#include "app/Settings.h"
#include "engine/Log.h"
#include "engine/QuitSignals.h"
#ifdef FT_HAVE_FRONTEND
#include "frontend/Window.h"
#endif

int main(int argc, char** argv) {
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

  Paths paths = Paths::Resolve(options.saveFile, options.settingsFile);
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

  engine::InstallQuitSignals();

  GameSession::Config config;
  config.headless = options.headless;
  config.saveFile = paths.saveFile;
  config.seed = options.seed.value_or(std::random_device{}());
  config.clockUrl = options.clockUrl;
  config.settings = settings;

  if (options.headless) {
    std::ifstream file;
    std::istream* in = &std::cin;
    if (!options.script.empty() && options.script != "-") {
      file.open(options.script);
      if (!file) {
        std::cerr << "error: cannot read script " << options.script << "\n";
        return 2;
      }
      in = &file;
    }
    GameSession session(std::move(config));
    return session.RunScript(*in, std::cout, std::cerr);
  }

#ifdef FT_HAVE_FRONTEND
  GameSession session(std::move(config));
  // The window opens as it was last closed; the command line overrides that, and the
  // settings file gives the first start's size.
  frontend::WindowOptions window;
  window.statePath = (std::filesystem::path(paths.settingsFile).parent_path() / "window.ini").string();
  const frontend::WindowState last = frontend::WindowState::Load(window.statePath);
  window.width = options.windowWidth.value_or(last.HasSize() ? last.width : settings.windowWidth);
  window.height = options.windowHeight.value_or(last.HasSize() ? last.height : settings.windowHeight);
  window.fullscreen = options.fullscreen.value_or(last.HasSize() ? last.fullscreen : settings.fullscreen);
  if (!options.windowWidth && !options.windowHeight) {
    window.x = last.x;
    window.y = last.y;
  }
  return frontend::RunWindow(session.engine(), window);
#else
  std::cerr << "factorytown: built without a window; use --headless\n";
  return 2;
#endif
}
