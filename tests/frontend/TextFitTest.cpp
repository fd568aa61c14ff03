// The game's longer texts fit the rectangles they are drawn in, measured by the renderer's
// own text layout: no word runs past the sides, no line past the bottom.
#include <SDL2/SDL.h>
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "core/ItemDatabase.h"
#include "engine/Engine.h"
#include "engine/Scene.h"
#include "engine/Widgets.h"
#include "frontend/TextCache.h"
#include "frontend/TextLayout.h"
#include "tests/support/GameRun.h"

namespace {

using engine::GameObject;

class TextFitTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::SetCanvasSize({1280, 720});
    surface = SDL_CreateRGBSurfaceWithFormat(0, 64, 64, 32, SDL_PIXELFORMAT_RGBA32);
    ASSERT_NE(surface, nullptr);
    sdl = SDL_CreateSoftwareRenderer(surface);
    ASSERT_NE(sdl, nullptr);
    cache = std::make_unique<frontend::TextCache>(sdl);
    ASSERT_TRUE(cache->ready());
    layout = std::make_unique<frontend::TextLayout>(*cache);
    run.Script("clock set 2026 3 1 9 0 0\nframes 3\ntap StartClick\nframes 2\n");
  }
  void TearDown() override {
    layout.reset();
    cache.reset();
    if (sdl) SDL_DestroyRenderer(sdl);
    if (surface) SDL_FreeSurface(surface);
  }

  GameObject& Find(const std::string& path) {
    GameObject* o = run.engine().scene().FindPath(path);
    EXPECT_NE(o, nullptr) << path;
    return *o;
  }

  // Empty when the object's text fits its rectangle at `scale` pixels a unit, else what spills.
  std::string Spill(const GameObject& obj, float scale) {
    const engine::Text* text = obj.GetComponent<engine::Text>();
    if (!text || text->text->empty()) return {};
    const engine::Rect r = engine::WorldRect(obj);
    const float w = (r.xMax - r.xMin) * scale, h = (r.yMax - r.yMin) * scale;
    const auto& laid = layout->For(*text, w, scale, ++frame);
    for (const auto& word : laid.words)
      if (word.x < -0.5f || word.x + float(word.entry->w) > w + 0.5f)
        return fmt::format("\"{}\": a word spans {}..{} of {} px", text->text.get(), word.x,
                           word.x + float(word.entry->w), w);
    if (laid.height > h + 0.5f) return fmt::format("\"{}\": {} px of lines in {} px", text->text.get(), laid.height, h);
    return {};
  }
  void ExpectFits(const GameObject& obj, const std::string& what) {
    for (float scale : {0.75f, 1.0f, 1.5f}) EXPECT_EQ(Spill(obj, scale), "") << what << " at scale " << scale;
  }

  GameRun run;
  SDL_Surface* surface = nullptr;
  SDL_Renderer* sdl = nullptr;
  std::unique_ptr<frontend::TextCache> cache;
  std::unique_ptr<frontend::TextLayout> layout;
  long long frame = 0;
};

TEST_F(TextFitTest, EveryStreetSignAndRecipeTileHoldsItsName) {
  GameObject& street = Find("FactorySites");
  for (const auto& group : street.children())
    if (GameObject* sign = group->FindChild("Sign"))
      ExpectFits(*sign->FindChild("SignText"), "the sign of " + group->name);
  GameObject& grid = Find("RecipeGrid");
  for (const auto& tile : grid.children()) ExpectFits(*tile->FindChild("Name"), tile->name);
}

// A built site's sign names its product on the building's front: the name fits the sign,
// and the sign stays on the building, off the road below it.
TEST_F(TextFitTest, EverySiteSignHoldsItsProductOnItsBuilding) {
  GameObject& street = Find("FactorySites");
  int signs = 0;
  for (const auto& group : street.children())
    for (const auto& building : group->children()) {
      GameObject* sign = building->FindChild("Sign");
      int product = 0, copy = 0;
      if (!sign || std::sscanf(building->name.c_str(), "Factory%d_%d", &product, &copy) != 2) continue;
      ++signs;
      sign->GetComponent<engine::Text>()->text = ItemDatabase::Name(product);
      ExpectFits(*sign, building->name);
      const engine::Rect s = engine::WorldRect(*sign), b = engine::WorldRect(*building);
      EXPECT_GE(s.yMin, b.yMin) << building->name << ": the sign hangs below its building";
    }
  EXPECT_EQ(signs, 103);
}

TEST_F(TextFitTest, TheBuildOfferNamesEveryFactoryInItsHeader) {
  for (int id = 1; id <= 38; ++id) {
    // The first Wood site is built from the start: the second one offers itself.
    const std::string site = fmt::format("Factory{}_{}", id, id == 1 ? 2 : 1);
    run.Script(fmt::format("call {}.Open\nframes 1\n", site));
    GameObject& title = Find("MainCanvas/unlock/0/1");
    EXPECT_NE(title.GetComponent<engine::Text>()->text->find(ItemDatabase::Name(id)), std::string::npos)
        << "the offer does not name " << ItemDatabase::Name(id);
    ExpectFits(title, "the offer of " + ItemDatabase::Name(id));
    run.Script(fmt::format("call {}.Close\nframes 1\n", site));
  }
}

TEST_F(TextFitTest, TheUpdateOfferAndTheSaveInUseMessageFitTheirDialogs) {
  ExpectFits(Find("updatePopup/0/UpdateText"), "the update offer");
  // Each line of the update offer keeps its words together: the first line is not broken.
  const GameObject& update = Find("updatePopup/0/UpdateText");
  const engine::Rect r = engine::WorldRect(update);
  const auto& laid = layout->For(*update.GetComponent<engine::Text>(), r.xMax - r.xMin, 1, ++frame);
  float firstLineY = laid.words.front().y;
  int onFirst = 0;
  for (const auto& word : laid.words) onFirst += word.y == firstLineY;
  EXPECT_EQ(onFirst, 8) << "\"A new version of Factory Town is out!\" is one line";

  // The message a second game on the same save shows, with a long path.
  engine::Text& message = *Find("message/0/0").GetComponent<engine::Text>();
  message.text =
      "The save /home/a-player-with-a-long-name/.local/share/factory-town/saves/2027/the-town-by-the-river/save.db "
      "is in use by another game; progress will not be kept.";
  ExpectFits(message.gameObject(), "the save-in-use message");
}

// The words of each line of a laid-out text, top to bottom (plain text: a line's words share
// their top).
std::vector<int> WordsPerLine(const frontend::TextLayout::Layout& laid) {
  std::vector<int> lines;
  float top = -1;
  for (const auto& word : laid.words) {
    if (lines.empty() || word.y != top) lines.push_back(0);
    top = word.y;
    ++lines.back();
  }
  return lines;
}

// A paragraph that would leave one short word alone on its last line is wrapped narrower,
// so its lines balance, on no more lines than before; a text that wraps well keeps its
// breaks, and one word under one word has nowhere better to go.
TEST_F(TextFitTest, ALoneShortLastWordIsCarriedDownWithoutAddingLines) {
  struct Case {
    const char* text;
    const char* fitsOnFirstLine;  // the width is that of this text
    std::vector<int> words;       // per line, as it must come out
  };
  const Case cases[] = {
      {"the quick brown fox jumps over it", "the quick brown fox jumps over ", {3, 4}},
      {"the quick brown fox jumps over it\nand the lazy dog sleeps on", "the quick brown fox jumps over ", {3, 4, 6}},
      {"the quick brown fox jumps over the lazy dog", "the quick brown fox jumps ", {5, 4}},
      {"Semiconductor Chip", "Semiconductor ", {1, 1}},
  };
  for (const Case& c : cases) {
    engine::Text measure;
    measure.text = c.fitsOnFirstLine;
    float width = 0;
    for (const auto& word : layout->For(measure, 1e6f, 1, ++frame).words) width += float(word.entry->w);
    engine::Text text;
    text.text = c.text;
    const auto& laid = layout->For(text, width, 1, ++frame);
    EXPECT_EQ(WordsPerLine(laid), c.words) << '"' << c.text << "\" in " << width << " px";
    for (const auto& word : laid.words)
      EXPECT_LE(word.x + float(word.entry->w), width + 0.5f) << '"' << c.text << "\": a word runs past the side";
  }
}

}  // namespace
