#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "engine/Resources.h"
#include "scene/Art.h"
#include "scene/ArtCanvas.h"

namespace {

class ArtTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    res_ = new engine::Resources;
    RegisterArt(*res_);
  }
  static void TearDownTestSuite() {
    delete res_;
    res_ = nullptr;
  }
  static engine::Resources* res_;
};
engine::Resources* ArtTest::res_ = nullptr;

int Channel(std::uint32_t p, int shift) {
  return int((p >> shift) & 255u);
}

// The icon reduced to a coarse grid of average colours (what is left of it far below
// 48 px), premultiplied by alpha.
using Coarse = std::array<std::array<float, 3>, 8 * 8>;
Coarse Reduce(const engine::Sprite& s) {
  Coarse out{};
  const int cell = s.width / 8;
  for (int y = 0; y < s.height; ++y)
    for (int x = 0; x < s.width; ++x) {
      const std::uint32_t p = s.rgba[static_cast<std::size_t>(y * s.width + x)];
      const float a = float(Channel(p, 0)) / 255.0f;
      auto& c = out[static_cast<std::size_t>((y / cell) * 8 + x / cell)];
      for (int k = 0; k < 3; ++k) c[static_cast<std::size_t>(k)] += a * float(Channel(p, 24 - 8 * k));
    }
  for (auto& c : out)
    for (auto& v : c) v /= float(cell * cell);
  return out;
}

TEST_F(ArtTest, EveryPathTheGameNamesIsThere) {
  for (int id = 1; id <= kItemIconCount; ++id)
    EXPECT_NE(res_->LoadSprite("ItemIcons/" + std::to_string(id)), nullptr) << id;
  for (const char* p : {"Road/landscapeTiles_083", "Button/metalPanel", "Button/blue_panel", "Icon/coin"})
    EXPECT_NE(res_->LoadSprite(p), nullptr) << p;
  // The game looks up icon 0 for absent ingredients and must get nothing.
  EXPECT_EQ(res_->LoadSprite("ItemIcons/0"), nullptr);
  EXPECT_EQ(res_->LoadSprite("ItemIcons/48"), nullptr);
}

// The pictures drawn one at a time (as a start draws them on several threads) are the
// paths in their order, each once: a picture missing or misplaced there is never drawn.
TEST_F(ArtTest, EachPictureDrawnAloneIsThePathAtItsPlace) {
  const std::vector<std::string> paths = ArtPaths();
  ASSERT_EQ(ArtCount(), paths.size());
  EXPECT_EQ(std::set<std::string>(paths.begin(), paths.end()).size(), paths.size());
  for (std::size_t i = 0; i < paths.size(); ++i) EXPECT_EQ(DrawArt(i).path, paths[i]) << i;
  EXPECT_EQ(res_->spriteCount(), paths.size());
}

TEST_F(ArtTest, EverySpriteIsWellFormedAndVisible) {
  const auto paths = ArtPaths();
  EXPECT_EQ(std::set<std::string>(paths.begin(), paths.end()).size(), paths.size()) << "a path registered twice";
  EXPECT_EQ(res_->spriteCount(), paths.size());
  for (const auto& path : paths) {
    const engine::Sprite* s = res_->LoadSprite(path);
    ASSERT_NE(s, nullptr) << path;
    EXPECT_EQ(s->path, path);
    ASSERT_GT(s->width, 0) << path;
    ASSERT_EQ(s->rgba.size(), std::size_t(s->width * s->height)) << path;
    EXPECT_LE(2 * s->border, std::min(s->width, s->height)) << path;
    const auto opaque = std::count_if(s->rgba.begin(), s->rgba.end(), [](std::uint32_t p) { return (p & 255u) > 128; });
    EXPECT_GT(opaque, std::ptrdiff_t(s->rgba.size() / 5)) << path << " is mostly transparent";
  }
}

TEST_F(ArtTest, LabelsAreShortAndUnique) {
  std::set<std::string_view> seen;
  for (int id = 1; id <= kItemIconCount; ++id) {
    const auto l = ItemIconLabel(id);
    EXPECT_GE(l.size(), 2u) << id;
    EXPECT_LE(l.size(), 3u) << id;
    EXPECT_TRUE(seen.insert(l).second) << "label " << l << " used twice";
  }
  EXPECT_TRUE(ItemIconLabel(0).empty());
  EXPECT_TRUE(ItemIconLabel(48).empty());
}

// Told apart without reading the label: the coarse colours and shapes of any two icons
// differ clearly, and at full size many pixels differ.
TEST_F(ArtTest, IconsDifferPairwise) {
  std::vector<Coarse> coarse;
  for (int id = 1; id <= kItemIconCount; ++id) coarse.push_back(Reduce(*res_->LoadSprite(ItemIconPath(id))));
  for (int a = 1; a <= kItemIconCount; ++a)
    for (int b = a + 1; b <= kItemIconCount; ++b) {
      const auto& sa = *res_->LoadSprite(ItemIconPath(a));
      const auto& sb = *res_->LoadSprite(ItemIconPath(b));
      std::size_t differing = 0;
      for (std::size_t i = 0; i < sa.rgba.size(); ++i) {
        int d = 0;
        for (int sh : {24, 16, 8}) d = std::max(d, std::abs(Channel(sa.rgba[i], sh) - Channel(sb.rgba[i], sh)));
        differing += d > 40;
      }
      EXPECT_GT(differing, sa.rgba.size() / 5) << "icons " << a << " and " << b << " look alike";
      float coarseDiff = 0;
      for (std::size_t i = 0; i < coarse[0].size(); ++i)
        for (std::size_t k = 0; k < 3; ++k)
          coarseDiff += std::fabs(coarse[std::size_t(a - 1)][i][k] - coarse[std::size_t(b - 1)][i][k]);
      EXPECT_GT(coarseDiff / float(coarse[0].size() * 3), 12.0f) << "icons " << a << " and " << b << " blur together";
    }
}

TEST(ArtCanvasTest, ShapesCoverWhatTheyShouldWithSoftEdges) {
  ArtCanvas c(20, 20);
  c.FillCircle(10, 10, 6.3f, Rgba(255, 0, 0));
  EXPECT_EQ(c.At(10, 10), Rgba(255, 0, 0));
  EXPECT_EQ(c.At(1, 1) & 255u, 0u);
  // An edge pixel is partly covered.
  const auto edge = c.At(16, 10) & 255u;
  EXPECT_GT(edge, 0u);
  EXPECT_LT(edge, 255u);
  // Half-transparent blue over red mixes the two.
  c.FillRect(8, 8, 12, 12, Rgba(0, 0, 255, 128));
  const auto mixed = c.At(10, 10);
  EXPECT_NEAR(Channel(mixed, 24), 127, 2);
  EXPECT_NEAR(Channel(mixed, 8), 128, 2);
  EXPECT_EQ(mixed & 255u, 255u);
}

TEST(ArtCanvasTest, LabelDrawsGlyphPixelsOnlyWhereTheFontHasThem) {
  ArtCanvas c(12, 7);
  c.Label("-", 6, 0, 1, Rgba(255, 255, 255));
  // "-" is a bar on row 3, five pixels wide, centred.
  for (int x = 0; x < 12; ++x)
    for (int y = 0; y < 7; ++y) EXPECT_EQ((c.At(x, y) & 255u) != 0, y == 3 && x >= 4 && x < 9) << x << "," << y;
}

}  // namespace
