// The whole first run played by the headless driver from tests/scripts/first_run.txt,
// then a restart on the same save.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "tests/support/GameRun.h"
#include "tests/support/TempDir.h"

using nlohmann::json;

namespace {

// The script in two parts, split at its "#restart" line.
std::pair<std::string, std::string> ScriptParts() {
  std::ifstream in(std::string(FT_SOURCE_DIR) + "/tests/scripts/first_run.txt");
  std::stringstream all;
  all << in.rdbuf();
  const std::string text = all.str();
  const std::size_t cut = text.find("#restart\n");
  if (cut == std::string::npos) return {text, ""};
  return {text.substr(0, cut), text.substr(cut + 9)};
}

// The script's shots name files in the working folder: the run keeps them in a folder of
// its own, never in whatever folder the tests were started from.
class InFolder {
 public:
  InFolder() : before_(std::filesystem::current_path()) { std::filesystem::current_path(dir_.path()); }
  ~InFolder() { std::filesystem::current_path(before_); }

 private:
  TempDir dir_;
  std::filesystem::path before_;
};

std::vector<int> Ints(const std::string& list) {
  std::vector<int> v;
  std::stringstream in(list);
  for (std::string part; std::getline(in, part, ',');) v.push_back(std::stoi(part));
  return v;
}

TEST(FirstRunTest, TheTutorialEndsTheFirstRunAndTheStockIsKeptAfterARestart) {
  const auto [firstPart, secondPart] = ScriptParts();
  ASSERT_FALSE(secondPart.empty()) << "the script has no #restart line";
  const InFolder shots;
  GameRun first;
  const std::vector<json> lines = first.Script(firstPart);
  ASSERT_EQ(lines.size(), 18u);
  // Each guide shows in turn (the lines of the tutorial panels in script order).
  for (std::size_t i : {0u, 1u, 2u, 3u, 4u, 5u, 6u, 8u, 11u, 12u, 13u, 14u})
    EXPECT_EQ(lines[i]["visible"], true) << "line " << i << ": " << lines[i].dump();
  EXPECT_EQ(lines[7]["text"], "1");        // one Wood in the warehouse cell
  EXPECT_EQ(lines[9]["text"], "1/1");      // the sell dialog's quantity
  EXPECT_EQ(lines[10]["text"], " 1");      // Wood sells for 1
  EXPECT_EQ(lines[15]["visible"], false);  // the last guide has gone
  EXPECT_EQ(lines[16]["text"], "101 ");
  const json& save = lines[17];
  EXPECT_EQ(save["play"], 1);
  EXPECT_EQ(save["tutorialCount"], 12);
  EXPECT_EQ(save["money"], 101);
  EXPECT_EQ(save["allMoney"], 1);
  EXPECT_EQ(save["cash"], 11);
  EXPECT_EQ(save["allProduction"], 1);
  const std::vector<int> stock = Ints(save["item"]);
  ASSERT_EQ(stock.size(), 48u);
  EXPECT_EQ(stock[1], 40);

  GameRun second(&first.save());
  const std::vector<json> after = second.Script(secondPart);
  ASSERT_EQ(after.size(), 2u);
  EXPECT_EQ(after[0]["visible"], false);  // no tutorial any more
  EXPECT_EQ(after[1]["play"], 1);
  EXPECT_EQ(Ints(after[1]["item"]), stock);
  EXPECT_EQ(after[1]["cash"], 11);
  EXPECT_EQ(after[1]["size"], 50);
}

}  // namespace
