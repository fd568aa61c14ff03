#pragma once

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "app/GameSession.h"

// One headless run of the whole game, as `factorytown --headless` starts it, with its save
// in memory (optionally starting from `save`, to restart on what a run left).
struct GameRun {
  explicit GameRun(const engine::PreferencesStore* save = nullptr) : session(Make(save)) {}

  engine::Engine& engine() { return session.engine(); }
  const engine::PreferencesStore& save() { return engine().prefs(); }

  // Runs a script that must succeed; the JSON lines it printed.
  std::vector<nlohmann::json> Script(const std::string& script) {
    std::vector<nlohmann::json> lines;
    EXPECT_EQ(ScriptStatus(script, lines), 0) << err.str();
    return lines;
  }
  int ScriptStatus(const std::string& script, std::vector<nlohmann::json>& lines) {
    std::istringstream in(script);
    std::ostringstream out;
    int status = session.RunScript(in, out, err);
    std::istringstream o(out.str());
    for (std::string l; std::getline(o, l);) lines.push_back(nlohmann::json::parse(l));
    return status;
  }

  std::ostringstream err;
  GameSession session;

 private:
  static GameSession::Config Make(const engine::PreferencesStore* save) {
    GameSession::Config c;
    c.headless = true;
    c.initialValues = save;
    return c;
  }
};
