#pragma once
// The idle game's screens that the window tests measure, one after the other: the title,
// the town with nothing producing, the first site's production panel over it and the
// unmapped window.
#include <functional>

#include "tests/tools/XvfbGame.h"

namespace xvfb {

// The game from its title into the town and onto the first site's production panel, each
// screen shown in the window before it is measured.
struct TitleToPanel {
  WindowGame& w;
  SceneTwin twin;
  std::chrono::milliseconds settle;

  TitleToPanel(WindowGame& game, const std::string& twinSave, std::chrono::milliseconds settle = 1s)
      : w(game), twin(twinSave), settle(settle) {}

  void IntoTown() {
    const auto start = twin.Target("title/StartClick");
    ASSERT_TRUE(start.has_value());
    Click(w.g, *start);
    // The town is on screen before it is measured: the title's navy text has gone.
    const Region titleText = twin.Area("title/TitleText");
    const bool town = WaitFor([&] {
      const Picture p = w.Shot("town");
      return p.ok() && titleText.Count(p, w.g, 31, 51, 107, 30) < titleText.Area(w.g) / 50;
    });
    ASSERT_TRUE(town) << "the title stayed after the click";
    std::this_thread::sleep_for(settle);
  }

  void OpenPanel() {
    ASSERT_TRUE(twin.Do("frames 30\ntap StartClick\nframes 2")) << twin.err.str();
    const auto site = twin.Target("Factory1_1");
    ASSERT_TRUE(site.has_value());
    const Picture townShot = w.Shot("town");
    Click(w.g, *site);
    ASSERT_TRUE(twin.Do("tap Factory1_1\nframes 2")) << twin.err.str();
    // The panel covers most of its area, whatever the town showed there before.
    const Region panelArea = twin.Area("factory/0");
    ASSERT_TRUE(WaitFor([&] {
      const Picture p = w.Shot("panel");
      return p.ok() && Changed(townShot, w.g, p, w.g, panelArea) > panelArea.Area(w.g) / 2;
    })) << "no production panel";
    std::this_thread::sleep_for(settle);
  }
};

enum class IdleScreen { Title, Town, Panel, Unmapped };

// Walks `w` (started) through the screens and calls `measure` on each, `first` after the
// start for the title and `settle` after reaching each of the others.
inline void VisitIdleScreens(WindowGame& w, std::chrono::milliseconds first, std::chrono::milliseconds settle,
                             const std::function<void(IdleScreen)>& measure) {
  std::this_thread::sleep_for(first);
  measure(IdleScreen::Title);
  TitleToPanel play(w, "", settle);
  ASSERT_NO_FATAL_FAILURE(play.IntoTown());
  measure(IdleScreen::Town);
  ASSERT_NO_FATAL_FAILURE(play.OpenPanel());
  measure(IdleScreen::Panel);
  Output("xdotool windowunmap --sync " + w.id);
  std::this_thread::sleep_for(settle);
  measure(IdleScreen::Unmapped);
  Output("xdotool windowmap --sync " + w.id);
}

}  // namespace xvfb
