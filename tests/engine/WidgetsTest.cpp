/*
 * Checks engine pieces one at a time: size tags split into runs, a slider's clamping, nested
 * rectangles, resource lookup and audio state. Each test builds its own objects and compares
 * results with values worked out by hand. Where sound is needed, the engine's audio device is cast
 * to SilentAudio, which records what would have been heard. The canvas size is set through a free
 * function and is not put back afterwards.
 */
#include <gtest/gtest.h>

#include "engine/Engine.h"
#include "engine/Widgets.h"

using namespace engine;

TEST(RichText, SplitsSizeTagsIntoRuns) {
  struct Case {
    std::string text;
    std::vector<TextRun> runs;
  };
  const std::vector<Case> cases = {
      {"plain", {{"plain", std::nullopt}}},
      {"12<size=30>/50</size>", {{"12", std::nullopt}, {"/50", 30}}},
      {"<size=40>a<size=20>b</size>c</size>d", {{"a", 40}, {"b", 20}, {"c", 40}, {"d", std::nullopt}}},
      {"<size=x>no</size>", {{"<size=x>no</size>", std::nullopt}}},
      {"<size=12>open", {{"open", 12}}},
      {"line1\nline2", {{"line1\nline2", std::nullopt}}},
      {"", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseRichText(c.text), c.runs) << c.text;
  // Kept buffers, reused from text to text in both orders, end up the same.
  std::vector<TextRun> runs;
  std::vector<int> sizes;
  for (int pass = 0; pass < 2; ++pass)
    for (std::size_t k = 0; k < cases.size(); ++k) {
      // The second pass walks the cases backwards, so a short text also follows a long one and
      // leftover runs or open sizes would show.
      const Case& c = cases[pass == 0 ? k : cases.size() - 1 - k];
      ParseRichText(c.text, runs, sizes);
      EXPECT_EQ(runs, c.runs) << c.text << " (into kept buffers)";
    }
}

TEST(SliderTest, ValueStaysWithinZeroAndMaximum) {
  Slider s;
  s.SetMax(20);
  s.SetValue(25);
  EXPECT_EQ(s.value(), 20);
  s.SetValue(-3);
  EXPECT_EQ(s.value(), 0);
  s.SetValue(7.5f);
  s.SetMax(5);  // a lower maximum pulls the value down
  EXPECT_EQ(s.value(), 5);
}

TEST(Layout, AnchorsOffsetsPositionAndScaleGiveTheWorldRect) {
  Engine engine;
  SetCanvasSize({1280, 720});
  Scene& scene = engine.scene();
  GameObject& panel = scene.CreateObject("panel");
  auto& prt = panel.AddComponent<RectTransform>();
  prt.SetSize({500, 400});
  GameObject& cell = scene.CreateObject("cell", &panel);
  auto& crt = cell.AddComponent<RectTransform>();
  // Top-left anchored 100x100 cell, row 2 column 3 of a 5-wide grid.
  crt.anchorMin = crt.anchorMax = {0, 1};
  // Offsets count from the anchor, here the panel's top-left corner at (-250, 200), with y
  // pointing up.
  crt.offsetMin = {200, -200};
  crt.offsetMax = {300, -100};
  Rect r = WorldRect(cell);
  EXPECT_FLOAT_EQ(r.xMin, -250 + 200);
  EXPECT_FLOAT_EQ(r.xMax, -250 + 300);
  EXPECT_FLOAT_EQ(r.yMax, 200 - 100);
  EXPECT_FLOAT_EQ(r.yMin, 200 - 200);

  panel.localScale = {2, 2, 1};
  r = WorldRect(cell);
  EXPECT_FLOAT_EQ(r.width(), 200);
  // Scaling doubles the panel's left edge to -500 and the cell's offset to 400, giving -100.
  EXPECT_FLOAT_EQ(r.xMin, -500 + 400);

  panel.localScale = {1, 1, 1};
  panel.localPosition = {10, -5, 0};
  r = WorldRect(panel);
  // Half the panel's size plus its shift: -250 + 10 and 200 - 5.
  EXPECT_FLOAT_EQ(r.xMin, -240);
  EXPECT_FLOAT_EQ(r.yMax, 195);

  // Setting a world position and reading it back agree.
  cell.SetPosition({600, 300, 0});
  EXPECT_FLOAT_EQ(cell.position().x, 600);
  EXPECT_FLOAT_EQ(cell.position().y, 300);
}

TEST(ResourcesTest, MissingPathGivesNothing) {
  Resources res;
  res.AddSprite({"ItemIcons/7", 2, 2, {0xff0000ff, 0, 0, 0}});
  ASSERT_NE(res.LoadSprite("ItemIcons/7"), nullptr);
  EXPECT_EQ(res.LoadSprite("ItemIcons/7")->width, 2);
  EXPECT_EQ(res.LoadSprite("ItemIcons/70"), nullptr);
  EXPECT_EQ(res.LoadClip("Sound/none"), nullptr);
}

TEST(AudioSourceTest, PlaysStopsAndSilencesOneShotsWhenMuted) {
  Engine engine;
  auto& silent = static_cast<SilentAudio&>(engine.audio());
  GameObject& o = engine.scene().CreateObject("BgmManager");
  AudioSource& src = o.AddComponent<AudioSource>();
  AudioClip clip{"Sound/click", 22050, {1, 2, 3}};
  src.Play();
  EXPECT_TRUE(src.isPlaying());
  EXPECT_EQ(silent.playing.count(&src), 1u);
  src.SetMute(true);
  EXPECT_TRUE(src.isPlaying());  // mute silences without stopping
  src.PlayOneShot(&clip);
  src.SetMute(false);
  src.PlayOneShot(&clip);
  src.PlayOneShot(nullptr);
  // Three calls leave one entry: the first was muted, the last had no clip.
  EXPECT_EQ(silent.oneShots, std::vector<std::string>{"Sound/click"});
  src.Stop();
  EXPECT_FALSE(src.isPlaying());
  EXPECT_EQ(silent.playing.count(&src), 0u);
}
