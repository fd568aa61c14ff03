#pragma once

#include <sstream>
#include <string>

#include "app/GameSession.h"
#include "sites/SiteRows5to38.h"
#include "tests/support/PlayedSave.h"

// The town with every one of its 103 sites built and working through a queue of five jobs
// that end a day after the game's clock, past the title with the calendar that opens itself
// closed: the busiest screen the town shows, every chimney smoking.
struct BusyTown {
  engine::MemoryPreferences save = Save();
  GameSession session{Config(save)};
  bool ready = Start(session);

  static engine::MemoryPreferences Save() {
    engine::MemoryPreferences save = PlayedSave{.warehouse = false}.Make();
    std::string locks = "0", work = "0", count = "0", times = "0,0,0,0,0,0";
    for (int s = 1; s <= 188; ++s) {
      const bool site = IsSiteSlot(s);
      locks += site ? ",1" : ",0";
      work += site ? ",1" : ",0";
      count += site ? ",5" : ",0";
      times += site ? "/2026,3,2,9,0,0" : "/0,0,0,0,0,0";
    }
    save.SetString("locks", locks);
    save.SetString("work", work);
    save.SetString("count", count);
    save.SetString("times", times);
    return save;
  }
  static GameSession::Config Config(engine::MemoryPreferences& save) {
    GameSession::Config c;
    c.initialValues = &save;
    return c;
  }
  static bool Start(GameSession& session) {
    std::istringstream in(
        "clock set 2026 3 1 9 0 0\nframes 5\ntap StartClick\nframes 31\ntap dailyPanel/Box/Closes\nframes 5\n");
    std::ostringstream out, err;
    return session.RunScript(in, out, err) == 0;
  }
  engine::Engine& engine() { return session.engine(); }
};
