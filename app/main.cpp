// factorytown: the game in a window, or headless from a script (see --help).
#include <fmt/format.h>

#include <chrono>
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
  const auto started = std::chrono::steady_clock::now();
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
  engine::Log::OpenFile(paths.logFile);

  Settings settings;
  Settings::LoadResult loaded = settings.Load(paths.settingsFile);
  if (!loaded.ok) {
    std::cerr << "factorytown: bad settings: " << loaded.error << "\n";
    return 2;
  }
  if (options.windowWidth) settings.windowWidth = *options.windowWidth;
  if (options.windowHeight) settings.windowHeight = *options.windowHeight;
  if (options.fullscreen) settings.fullscreen = *options.fullscreen;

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
  frontend::WindowOptions window;
  window.width = settings.windowWidth;
  window.height = settings.windowHeight;
  window.fullscreen = settings.fullscreen;
  window.startedAt = started;
  return frontend::RunWindow(session.engine(), window);
#else
  std::cerr << "factorytown: built without a window; use --headless\n";
  return 2;
#endif
}
