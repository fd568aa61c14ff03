// The Wood road played by the headless driver from tests/scripts/wood_road.txt.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "tests/support/GameRun.h"

using nlohmann::json;

namespace {

// Slot `slot` of an integer list or a group list.
std::string Part(const std::string& text, char sep, int slot) {
  std::vector<std::string> parts;
  std::stringstream in(text);
  for (std::string p; std::getline(in, p, sep);) parts.push_back(p);
  return slot < static_cast<int>(parts.size()) ? parts[slot] : "<missing>";
}

TEST(WoodRoad, ThreeWoodJobsEndUpInTheStockAndTheSave) {
  std::ifstream script(FT_SOURCE_DIR "/tests/scripts/wood_road.txt");
  ASSERT_TRUE(script) << "tests/scripts/wood_road.txt";
  std::stringstream text;
  text << script.rdbuf();
  GameRun run;
  const std::vector<json> lines = run.Script(text.str());
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[0]["visible"], true) << "the production panel, not the build offer";
  EXPECT_EQ(lines[1]["sprite"], "ItemIcons/1");
  EXPECT_EQ(lines[2]["sprite"], "ItemIcons/1") << "three output lines filled";

  const json& state = lines[3];
  EXPECT_EQ(state["item"][1], 3);
  EXPECT_EQ(state["count"][1], 0);
  EXPECT_EQ(state["fcount"][1], 0);
  EXPECT_EQ(state["completion"][1], "0,0,0,0,0,0");
  EXPECT_EQ(state["timeArray"][1], "2026,3,1,10,0,12") << "each end chained to the one before";

  const json& save = lines[4];
  const std::string item = save["item"];
  EXPECT_EQ(item.substr(0, 6), "0,3,0,");
  EXPECT_EQ(item.size(), 95u);
  EXPECT_EQ(Part(save["count"], ',', 1), "0");
  EXPECT_EQ(Part(save["fcount"], ',', 1), "0");
  EXPECT_EQ(Part(save["work"], ',', 1), "0");
  // The first site is marked built in memory at every start; the stored flag follows
  // only with the next build anywhere.
  EXPECT_EQ(state["locks"][1], 1);
  EXPECT_EQ(Part(save["goods"], '/', 1), "0,0,0,0,0,0");
  EXPECT_EQ(Part(save["times"], '/', 1), "2026,3,1,10,0,12");
  EXPECT_EQ(save["allProduction"], 3);
}

}  // namespace
