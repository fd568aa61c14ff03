#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Widgets.h"
#include "scene/UiParts.h"
#include "services/MapScroll.h"
#include "tests/layout/LayoutCheck.h"

namespace {

using engine::GameObject;

// The faults of a small scene of our own, at the first window size, by what they are.
std::vector<std::string> FaultsOf(engine::Engine& e) {
  LayoutCheck check(1280, 720);
  EXPECT_TRUE(check.ready()) << "no font to measure with";
  std::vector<std::string> out;
  for (const LayoutCheck::Fault& f : check.Check(e.scene())) out.push_back(f.what.substr(0, f.what.find(" (")));
  return out;
}

bool Has(const std::vector<std::string>& faults, const std::string& what) {
  return std::find(faults.begin(), faults.end(), what) != faults.end();
}

// Lines break where a designer would leave them: a lone short word under a line of
// several is a bad break; a lone word under one long word, or a text's own line breaks,
// are not. The text layout carries a word down where greedy wrapping would leave one alone,
// so the update offer, which once broke as "... is / out!", now passes.
TEST(LayoutRules, TextsThatOnceEndedOnALoneShortWordNowBreakWell) {
  struct Case {
    const char* text;
    float width;
    int size;
    bool bold;
    bool bad;
  } cases[] = {
      {"A new version of Factory Town is out!\nUpdate now?", 560, 30, false, false},
      {"Semiconductor Chip", 114, 13, true, false},
      {"Welcome to your town!\nTap the Wood factory to open it.", 270, 21, false, false},
      {"Done!\nOK", 400, 28, false, false},
      {"Each factory needs materials and coins.\nClose the offer for now.", 270, 21, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    engine::Engine e;
    UiParts p(e);
    p.Label("Words", &p.Canvas(), {0, 0}, {c.width, 300}, c.text, c.size).bold = c.bold;
    EXPECT_EQ(Has(FaultsOf(e), "text breaks badly"), c.bad);
  }
}

// A name plate cut by the canvas's edge is a fault unless it lies in a map the player
// drags that runs on past that edge.
TEST(LayoutRules, ANamePlateCutByTheEdgeIsAFaultUnlessAMapRunsOnPastIt) {
  struct Case {
    const char* name;
    bool inMap;
    float mapLeft;  // where the map's left edge is, in canvas units from the middle
    bool fault;
  } cases[] = {
      {"on the canvas", false, 0, true},
      {"at the start of a map", true, -640, true},
      {"in a map that runs on to the left", true, -1000, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    engine::Engine e;
    UiParts p(e);
    GameObject* parent = &p.Canvas();
    if (c.inMap) {
      const float right = 2000;
      parent = &p.Node("Map", parent, {(c.mapLeft + right) / 2, 0}, {right - c.mapLeft, 720});
      parent->AddComponent<MapScroll>();
    }
    // A plate whose left end lies past the canvas's left edge, in canvas coordinates.
    const float x = c.inMap ? -650 - (c.mapLeft + 2000) / 2 : -650;
    GameObject& plate = p.Box("Plate", parent, {x, 0}, {120, 30}, {0.3f, 0.3f, 0.3f, 1});
    p.Label("Name", &plate, {40, 0}, {40, 28}, "Wood", 17);
    EXPECT_EQ(Has(FaultsOf(e), "labelled plate cut by the canvas edge"), c.fault);
  }
}

// Each of the four arrow glyphs points the way it faces, at the first part on its way.
TEST(LayoutRules, AnArrowPointsTheWayItsGlyphFaces) {
  struct Case {
    const char* glyph;
    const char* target;
  } cases[] = {{"\u25C0", "West"}, {"\u25B6", "East"}, {"\u25B2", "North"}, {"\u25BC", "South"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    engine::Engine e;
    UiParts p(e);
    GameObject& canvas = p.Canvas();
    p.ButtonObj("West", &canvas, {-300, 0}, {100, 100}, "");
    p.ButtonObj("East", &canvas, {300, 0}, {100, 100}, "");
    p.ButtonObj("North", &canvas, {0, 250}, {100, 100}, "");
    p.ButtonObj("South", &canvas, {0, -250}, {100, 100}, "");
    GameObject& guide = p.Node("Guide", &canvas, {0, 0}, {60, 60});
    engine::Text& arrow = p.Label("Arrow", &guide, {0, 0}, {40, 40}, c.glyph, 34);
    LayoutCheck check(1280, 720);
    const GameObject* met = check.PointedAt(e.scene(), arrow.gameObject());
    ASSERT_NE(met, nullptr);
    EXPECT_EQ(met->name, c.target);
  }
}

}  // namespace
