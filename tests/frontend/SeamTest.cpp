// At a window size other than the canvas's own, and on a zoomed map, the pictures must
// still meet edge to edge: no line of pixels crosses a button, a counter or the road, the
// sky runs smoothly, the banner's text keeps the game's scale, and the lots along the
// street all have one size, so that the road runs straight through them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "engine/Resources.h"
#include "engine/ScrollView.h"
#include "engine/Widgets.h"
#include "frontend/PixelRect.h"
#include "scene/Art.h"
#include "scene/TownScene.h"
#include "tests/frontend/FrontendTestUtil.h"
#include "tests/frontend/SoftCanvas.h"

namespace {

using engine::GameObject;

int Diff(std::uint32_t p, std::uint32_t q) {
  int d = 0;
  for (int shift : {0, 8, 16}) d = std::max(d, std::abs(int((p >> shift) & 255u) - int((q >> shift) & 255u)));
  return d;
}

SDL_Rect PixelsOf(const SoftCanvas& c, const GameObject& obj) {
  return frontend::SnapToPixels(frontend::PixelRect(c.renderer->viewport(), engine::WorldRect(obj)));
}

// A seam: a line of pixels that differs from the pixels on both sides of it while those
// two match each other, along nearly all of a stretch where the art is flat across it.
struct Seam {
  bool column;
  int at;
};

// Checks the columns [x0, x1) over rows [y0, y1) (or, `rows`, the rows over columns).
std::vector<Seam> SeamsIn(const SoftCanvas& c, int x0, int x1, int y0, int y1, bool rows) {
  constexpr int kStep = 8, kFlat = 4;
  const frontend::Viewport& vp = c.renderer->viewport();
  x0 = std::max(x0, vp.x + 1), x1 = std::min(x1, vp.x + vp.w - 1);
  y0 = std::max(y0, vp.y + 1), y1 = std::min(y1, vp.y + vp.h - 1);
  std::vector<Seam> found;
  const int lines0 = rows ? y0 : x0, lines1 = rows ? y1 : x1;
  const int along0 = rows ? x0 : y0, along1 = rows ? x1 : y1;
  if (along1 - along0 < 8) return found;
  for (int line = lines0; line < lines1; ++line) {
    int seamLike = 0;
    for (int a = along0; a < along1; ++a) {
      const int x = rows ? a : line, y = rows ? line : a;
      const std::uint32_t before = rows ? c.At(x, y - 1) : c.At(x - 1, y);
      const std::uint32_t here = c.At(x, y);
      const std::uint32_t after = rows ? c.At(x, y + 1) : c.At(x + 1, y);
      seamLike += Diff(before, here) > kStep && Diff(here, after) > kStep && Diff(before, after) <= kFlat;
    }
    if (seamLike * 10 >= (along1 - along0) * 9) found.push_back({!rows, line});
  }
  return found;
}

bool InsideScrollViews(const SoftCanvas& c, const GameObject& obj, SDL_Rect r) {
  for (const GameObject* p = obj.parent(); p; p = p->parent())
    if (p->GetComponent<engine::ScrollView>()) {
      const SDL_Rect v = PixelsOf(c, *p);
      if (r.x < v.x || r.y < v.y || r.x + r.w > v.x + v.w || r.y + r.h > v.y + v.h) return false;
    }
  return true;
}

// Every visible button and every stretched panel piece (counters, cells, signs) under
// `root` that lies wholly on the canvas: the names of those a seam crosses.
std::vector<std::string> SeamedParts(const SoftCanvas& c, const GameObject& root) {
  std::vector<std::string> seamed;
  const frontend::Viewport& vp = c.renderer->viewport();
  std::function<void(const GameObject&)> visit = [&](const GameObject& obj) {
    if (!obj.activeSelf() || obj.destroyed()) return;
    const auto* img = obj.GetComponent<engine::Image>();
    const bool stretched = img && img->enabled && img->sprite && img->sprite->border > 0;
    if (stretched || obj.GetComponent<engine::Button>()) {
      const SDL_Rect r = PixelsOf(c, obj);
      const bool onCanvas = r.x >= vp.x && r.y >= vp.y && r.x + r.w <= vp.x + vp.w && r.y + r.h <= vp.y + vp.h;
      if (onCanvas && r.w >= 12 && r.h >= 12 && InsideScrollViews(c, obj, r)) {
        std::vector<Seam> s = SeamsIn(c, r.x + 1, r.x + r.w - 1, r.y + 2, r.y + r.h - 2, false);
        std::vector<Seam> rows = SeamsIn(c, r.x + 2, r.x + r.w - 2, r.y + 1, r.y + r.h - 1, true);
        s.insert(s.end(), rows.begin(), rows.end());
        for (const Seam& seam : s)
          seamed.push_back(obj.name + (seam.column ? " column " : " row ") + std::to_string(seam.at) + " in " +
                           std::to_string(r.x) + "," + std::to_string(r.y) + " " + std::to_string(r.w) + "x" +
                           std::to_string(r.h));
      }
    }
    for (const auto& child : obj.children()) visit(*child);
  };
  visit(root);
  return seamed;
}

// The street's tiles under the town map: the first one on the canvas.
const GameObject* StreetTileOnCanvas(const SoftCanvas& c, const GameObject& street) {
  const frontend::Viewport& vp = c.renderer->viewport();
  for (const auto& chunk : street.children())
    for (const auto& tile : chunk->children()) {
      const SDL_Rect r = PixelsOf(c, *tile);
      if (r.x >= vp.x && r.x + r.w <= vp.x + vp.w) return tile.get();
    }
  return nullptr;
}

// Columns across the road's asphalt (between the kerb and the centre dashes) that a seam crosses.
std::vector<int> RoadSeams(const SoftCanvas& c, engine::Engine& e) {
  std::vector<int> at;
  const GameObject* street = e.scene().Find("Street");
  const GameObject* tile = street ? StreetTileOnCanvas(c, *street) : nullptr;
  EXPECT_NE(tile, nullptr) << "no street tile on the canvas";
  if (!tile) return at;
  const SDL_Rect r = PixelsOf(c, *tile);
  const frontend::Viewport& vp = c.renderer->viewport();
  for (const Seam& s : SeamsIn(c, vp.x, vp.x + vp.w, r.y + r.h * 76 / 100, r.y + r.h * 84 / 100, false))
    at.push_back(s.at);
  return at;
}

struct Scale {
  const char* name;
  int w, h;
  int zoomFrames;  // frames the zoom-in button is held
};

const Scale kScales[] = {
    {"960x540", 960, 540, 0},
    {"1600x900", 1600, 900, 0},
    {"1366x768", 1366, 768, 0},
    {"zoomed map at 1280x720", 1280, 720, 25},
};

std::string Join(const std::vector<std::string>& v) {
  std::string s;
  for (const std::string& x : v) s += "\n  " + x;
  return s;
}

ScriptedGame& TownShown(ScriptedGame& g, int zoomFrames) {
  g.Play("clock set 2026 3 1 10 0 0\nframes 30\ntap StartClick\nframes 5");
  if (zoomFrames > 0) g.Play("down ZoomIn\nframes " + std::to_string(zoomFrames) + "\nup ZoomIn\nframes 3");
  return g;
}

// `check` runs on the first frame, drawn afresh, and on the third, copied from the
// cached pictures of the parts that held still.
void OnFreshAndCachedFrames(SoftCanvas& c, engine::Engine& e, const std::function<void(const char*)>& check) {
  c.renderer->Draw(e, 0);
  check("drawn afresh");
  for (int pass = 0; pass < 2; ++pass) c.renderer->Draw(e, 0);
  EXPECT_GT(c.renderer->cachedCopies(), 0);
  check("from the cache");
}

TEST(SeamTest, TownButtonsCountersAndRoadHaveNoSeamAtOtherScales) {
  for (const Scale& s : kScales) {
    ScriptedGame g;
    TownShown(g, s.zoomFrames);
    SoftCanvas c(s.w, s.h);
    OnFreshAndCachedFrames(c, g.engine(), [&](const char* frame) {
      EXPECT_EQ(Join(SeamedParts(c, g.engine().scene().root())), "") << s.name << ", " << frame;
      const std::vector<int> road = RoadSeams(c, g.engine());
      EXPECT_TRUE(road.empty()) << s.name << ", " << frame << ": the road has " << road.size()
                                << " seams, the first at column " << (road.empty() ? 0 : road[0]);
    });
  }
}

TEST(SeamTest, PanelsWithButtonsAndCellsHaveNoSeamAtOtherScales) {
  struct Panel {
    const char* open;
    const char* root;
  };
  for (const Panel& panel :
       {Panel{"tap Factory1_1\nframes 3", "factory"}, Panel{"tap WarehouseOpen\nframes 3", "warehouse"}})
    for (const Scale& s : kScales) {
      if (s.zoomFrames) continue;
      ScriptedGame g;
      TownShown(g, 0).Play(panel.open);
      const GameObject* root = g.engine().scene().Find(panel.root);
      ASSERT_NE(root, nullptr) << panel.root;
      SoftCanvas c(s.w, s.h);
      OnFreshAndCachedFrames(c, g.engine(), [&](const char* frame) {
        EXPECT_EQ(Join(SeamedParts(c, *root)), "") << panel.root << " at " << s.name << ", " << frame;
      });
    }
}

// Rows of a column that start a new flat stretch of sky: a band's edge.
std::vector<int> BandEdges(const SoftCanvas& c, int x, int y0, int y1) {
  std::vector<int> edges;
  for (int y = y0 + 1; y + 2 < y1; ++y)
    if (Diff(c.At(x, y - 1), c.At(x, y)) <= 1 && Diff(c.At(x, y), c.At(x, y + 1)) >= 3 &&
        Diff(c.At(x, y + 1), c.At(x, y + 2)) <= 1)
      edges.push_back(y);
  return edges;
}

TEST(SeamTest, SkyRunsWithoutBands) {
  for (const Scale& s : kScales) {
    if (s.zoomFrames) continue;
    ScriptedGame g;
    TownShown(g, 0);
    SoftCanvas c(s.w, s.h);
    c.renderer->Draw(g.engine(), 0);
    const frontend::Viewport& vp = c.renderer->viewport();
    // Between the top bar and the far houses, clear of the buttons on the left and the guide on the right.
    const int y0 = int(vp.ToPixel({0, 260}).y), y1 = int(vp.ToPixel({0, 60}).y);
    std::vector<int> inAll;
    bool first = true;
    for (float x : {-300.0f, -100.0f, 100.0f}) {
      std::vector<int> edges = BandEdges(c, int(vp.ToPixel({x, 0}).x), y0, y1);
      if (first) inAll = edges;
      std::vector<int> both;
      std::set_intersection(inAll.begin(), inAll.end(), edges.begin(), edges.end(), std::back_inserter(both));
      inAll = first ? edges : both;
      first = false;
    }
    EXPECT_TRUE(inAll.empty()) << s.name << ": " << inAll.size() << " band edges across the sky, the first at row "
                               << (inAll.empty() ? 0 : inAll[0]);
  }
}

// The rows the banner's text covers in the strip along the bottom, 50 dp high on a screen
// of `screenHeight` pixels at 96 dpi.
int BannerTextHeight(const SoftCanvas& c, int screenHeight) {
  const frontend::Viewport& vp = c.renderer->viewport();
  const float strip = 720.0f * 96.0f / float(screenHeight) / 160.0f * 50.0f * vp.scale;
  int top = -1, bottom = -1;
  for (int y = vp.y + vp.h - int(strip); y < vp.y + vp.h; ++y) {
    bool gold = false;
    for (int x = vp.x; x < vp.x + vp.w && !gold; ++x) {
      const std::uint32_t p = c.At(x, y);
      const int r = int((p >> 16) & 255u), gr = int((p >> 8) & 255u), b = int(p & 255u);
      // The text's warm yellow, not the strip's deeper gold rim.
      gold = r > 230 && gr > 200 && b >= 85 && b <= 130;
    }
    if (gold) {
      if (top < 0) top = y;
      bottom = y;
    }
  }
  return top < 0 ? 0 : bottom - top + 1;
}

TEST(SeamTest, BannerTextKeepsTheGameScale) {
  // In a window the screen's height is the window's, so the strip keeps its height in
  // pixels; its text grows and shrinks with the game around it.
  int heights[2] = {};
  const int sizes[2][2] = {{960, 540}, {1600, 900}};
  for (int i = 0; i < 2; ++i) {
    ScriptedGame g;
    TownShown(g, 0);
    ASSERT_TRUE(g.engine().ads().bannerShown());
    g.engine().app().screenHeight = sizes[i][1];
    SoftCanvas c(sizes[i][0], sizes[i][1]);
    c.renderer->Draw(g.engine(), 0);
    heights[i] = BannerTextHeight(c, sizes[i][1]);
    ASSERT_GT(heights[i], 0) << sizes[i][0] << "x" << sizes[i][1];
  }
  const float ratio = float(heights[1]) / float(heights[0]);
  EXPECT_NEAR(ratio, 1600.0f / 960.0f, 0.25f) << heights[0] << " px at 960x540, " << heights[1] << " px at 1600x900";
}

// Every empty lot along the street, the town centre's among them, and every street tile.
TEST(SeamTest, LotsOfOneKindHaveOneSize) {
  ScriptedGame g;
  TownShown(g, 0);
  for (const char* art : {kArtRoadTile, kArtStreet}) {
    const engine::Sprite* sprite = g.engine().resources.LoadSprite(art);
    ASSERT_NE(sprite, nullptr);
    const GameObject* first = nullptr;
    engine::Rect firstRect{};
    std::vector<std::string> odd;
    std::function<void(const GameObject&)> visit = [&](const GameObject& obj) {
      if (!obj.activeSelf()) return;
      if (const auto* img = obj.GetComponent<engine::Image>(); img && img->sprite == sprite) {
        const engine::Rect r = engine::WorldRect(obj);
        if (!first) first = &obj, firstRect = r;
        if (std::fabs(r.width() - firstRect.width()) > 0.01f || std::fabs(r.height() - firstRect.height()) > 0.01f ||
            std::fabs(r.yMin - firstRect.yMin) > 0.01f)
          odd.push_back(obj.parent()->name + "/" + obj.name + " " + std::to_string(r.width()) + "x" +
                        std::to_string(r.height()) + " from y " + std::to_string(r.yMin));
      }
      for (const auto& child : obj.children()) visit(*child);
    };
    visit(g.engine().scene().root());
    ASSERT_NE(first, nullptr) << art;
    EXPECT_EQ(Join(odd), "") << art << ": not " << firstRect.width() << "x" << firstRect.height() << " from y "
                             << firstRect.yMin << " as " << first->parent()->name << "/" << first->name;
  }
}

// A lot that is built on shows the building at the size the scene gave it.
TEST(SeamTest, APlacedTownBuildingKeepsItsOwnSize) {
  ScriptedGame g;
  TownShown(g, 0);
  const GameObject* first = g.engine().scene().Find("build1");
  ASSERT_NE(first, nullptr);
  const engine::Rect lot = engine::WorldRect(*first);
  g.Play("tap onClick\nframes 3");
  const engine::Rect placed = engine::WorldRect(*first);
  EXPECT_GT(placed.width(), lot.width());
  EXPECT_GT(placed.height(), lot.height());
  // The second still stands empty, at the lot's size.
  const engine::Rect second = engine::WorldRect(*g.engine().scene().Find("build2"));
  EXPECT_FLOAT_EQ(second.width(), lot.width());
  EXPECT_FLOAT_EQ(second.height(), lot.height());
}

TEST(SeamTest, RoadEdgeRunsStraightPastTheTownCentreAndTheBigPlants) {
  ScriptedGame g;
  TownShown(g, 0);
  GameObject* map = g.engine().scene().Find("TownMap");
  ASSERT_NE(map, nullptr);
  const float home = map->localPosition->x;
  // The kerb's light grey, between the verge and the asphalt.
  const int kerb[3] = {196, 196, 188};
  for (int group : {TownLayout::kTownCentre, 24, 25, 29}) {
    map->localPosition.Edit([&](engine::Vec3& p) { p.x = home - TownLayout::GroupX(group); });
    SoftCanvas c(1600, 900);
    c.renderer->Draw(g.engine(), 0);
    const frontend::Viewport& vp = c.renderer->viewport();
    const GameObject* tile = StreetTileOnCanvas(c, *g.engine().scene().Find("Street"));
    ASSERT_NE(tile, nullptr);
    const SDL_Rect r = PixelsOf(c, *tile);
    int lowest = -1, highest = 1 << 30;
    for (int x = vp.x; x < vp.x + vp.w; ++x)
      for (int y = r.y + r.h / 2; y < r.y + r.h; ++y) {
        const std::uint32_t p = c.At(x, y);
        if (std::abs(int((p >> 16) & 255u) - kerb[0]) <= 6 && std::abs(int((p >> 8) & 255u) - kerb[1]) <= 6 &&
            std::abs(int(p & 255u) - kerb[2]) <= 6) {
          lowest = std::max(lowest, y), highest = std::min(highest, y);
          break;
        }
      }
    ASSERT_GE(lowest, 0) << "no kerb by group " << group;
    EXPECT_LE(lowest - highest, 1) << "the kerb's top steps from row " << highest << " to row " << lowest
                                   << " by group " << group;
  }
}

}  // namespace
