// The recipe book with a card shown: one way out of the book, and the card put away by a tap.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/Engine.h"
#include "engine/Scene.h"
#include "engine/Widgets.h"
#include "tests/support/GameRun.h"

namespace {

// The shown buttons under `root` whose caption is "X".
int CloseButtons(const engine::GameObject& root) {
  int n = 0;
  std::function<void(const engine::GameObject&)> walk = [&](const engine::GameObject& o) {
    if (!o.activeSelf()) return;
    if (o.GetComponent<engine::Button>() && o.childCount() > 0)
      if (const auto* caption = o.GetChild(0)->GetComponent<engine::Text>(); caption && caption->text == "X") ++n;
    for (const auto& child : o.children()) walk(*child);
  };
  walk(root);
  return n;
}

TEST(RecipeCardTest, TheBookShowsOneCloseButtonAndATapOnTheCardPutsItAway) {
  GameRun run;
  run.Script("clock set 2026 3 1 9 0 0\nframes 3\ntap StartClick\ntap CombinationOpen\ntap RecipeGrid/2\nframes 1\n");
  engine::Scene& scene = run.engine().scene();
  const engine::GameObject& book = *scene.Find("combinationPanel");
  ASSERT_TRUE(scene.Find("combinationPanel1")->activeInHierarchy());
  EXPECT_EQ(CloseButtons(book), 1) << "the card brings a close button of its own beside the book's";

  const auto lines = run.Script("tap combinationPanel1\nframes 1\nshow combinationPanel1\nshow combinationPanel\n");
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0]["visible"], false) << "the card is put away";
  EXPECT_EQ(lines[1]["visible"], true) << "the book stays open";
}

}  // namespace
