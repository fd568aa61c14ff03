// One script per group of site rows, played by the headless driver: from a save with
// materials in stock, one site of each product is built, runs one job and hands in its
// unit.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "engine/Preferences.h"
#include "tests/support/GameRun.h"
#include "tests/support/PlayedSave.h"

using nlohmann::json;

namespace {

struct ScriptCase {
  const char* file;
  std::vector<std::pair<int, int>> sites;  // product, copy
};

void PrintTo(const ScriptCase& c, std::ostream* os) {
  *os << c.file;
}

class SiteScripts : public ::testing::TestWithParam<ScriptCase> {};

// Past the first run, 100 of every item, coins for every build, room for all of it.
engine::MemoryPreferences StockedSave() {
  engine::MemoryPreferences save = PlayedSave{}.Make();
  save.SetInt("size", 10000);
  save.SetInt("money", 100000);
  save.SetString("item", PlayedSave::StockOfEvery(100));
  return save;
}

TEST_P(SiteScripts, BuildEachProductRunOneJobAndCollectIt) {
  const ScriptCase& c = GetParam();
  const std::string path = fmt::format("{}/tests/scripts/{}.txt", FT_SOURCE_DIR, c.file);
  std::ifstream script(path);
  ASSERT_TRUE(script) << path;
  std::stringstream text;
  text << script.rdbuf();
  const engine::MemoryPreferences save = StockedSave();
  GameRun run(&save);
  const std::vector<json> lines = run.Script(text.str());
  ASSERT_EQ(lines.size(), 1u);
  const json& state = lines[0];
  for (const auto& [product, copy] : c.sites) {
    const int slot = 4 * (product - 1) + copy;
    SCOPED_TRACE(fmt::format("Factory{}_{}", product, copy));
    EXPECT_EQ(state["locks"][slot], 1) << "built";
    EXPECT_EQ(state["count"][slot], 0) << "the job left the queue";
    EXPECT_EQ(state["fcount"][slot], 0) << "its unit was collected";
    EXPECT_EQ(state["work"][slot], 0);
  }
  EXPECT_EQ(run.save().GetInt("allProduction", 0), static_cast<int>(c.sites.size()));
  // The Computer scores and closes the game once; nothing else does.
  const bool computer = c.sites.back().first == 35;
  EXPECT_EQ(run.save().GetInt("score", 0), computer ? 100 : 0);
  EXPECT_EQ(run.save().GetInt("endCount", 0), computer ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, SiteScripts,
    ::testing::Values(ScriptCase{"sites_items_5_to_8", {{5, 1}, {6, 1}, {7, 1}, {8, 1}}},
                      ScriptCase{"sites_items_9_to_12", {{9, 1}, {10, 1}, {11, 1}, {12, 1}}},
                      ScriptCase{"sites_items_13_to_16", {{13, 1}, {14, 1}, {15, 1}, {16, 1}}},
                      ScriptCase{"sites_items_17_to_21", {{17, 1}, {18, 1}, {19, 1}, {20, 1}, {21, 1}}},
                      ScriptCase{"sites_items_23_and_25_to_28", {{23, 3}, {25, 1}, {26, 1}, {27, 1}, {28, 1}}},
                      ScriptCase{"sites_items_22_to_24", {{22, 1}, {23, 1}, {24, 1}}},
                      ScriptCase{
                          "sites_items_29_to_38",
                          {{29, 1}, {30, 1}, {31, 1}, {36, 1}, {37, 1}, {38, 1}, {32, 1}, {33, 1}, {34, 1}, {35, 1}}}),
    [](const auto& info) { return std::string(info.param.file); });

}  // namespace
