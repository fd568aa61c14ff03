// The recipe card: reading the pressed button's name and filling the card.
#include <gtest/gtest.h>

#include <string>

#include "tests/town/TownWorld.h"
#include "town/Combination.h"

namespace {

struct Book : TownWorld {
  explicit Book(int reduceTime = 1)
      : TownWorld([reduceTime](engine::PreferencesStore& p) {
          // The played seed is written first, so the divisor given here replaces any value the
          // seed holds for that key.
          PlayedSeed(StockList({}))(p);
          p.SetInt("reduceTime", reduceTime);
        }) {
    card = central->GetComponent<Combination>();
  }
  Combination* card = nullptr;
  // The CardPart values serve as child indexes under the panel's first child, so the order of
  // those children and the enum must change together.
  engine::GameObject* Part(Combination::CardPart part) const {
    return card->combinationPanel1->GetChild(0)->GetChild(part);
  }
  std::string Text(Combination::CardPart part) const { return Part(part)->GetComponent<engine::Text>()->text; }
  // Which parts are shown: product, slots 1..3 and the label, with the quantities.
  std::string Shown() const {
    // A hidden part is written as "-" without reading its text, so a leftover quantity in it
    // cannot matter. Iron, with two ingredients and no label, gives "1 3 - -".
    std::string out;
    for (auto part : {Combination::kCardIngredient1, Combination::kCardIngredient2, Combination::kCardIngredient3}) {
      engine::GameObject* slot = Part(part);
      out += slot->activeSelf() ? slot->GetChild(0)->GetComponent<engine::Text>()->text.get() : "-";
      out += " ";
    }
    out += Part(Combination::kCardLabel)->activeSelf() ? Text(Combination::kCardLabel) : "-";
    return out;
  }
  const engine::Sprite* Icon(Combination::CardPart part) const {
    return Part(part)->GetComponent<engine::Image>()->sprite;
  }
  // The icon checks compare pointers, so they need LoadSprite to return the same sprite each time
  // for one path.
  const engine::Sprite* ItemIcon(int id) const {
    return engine->resources.LoadSprite("ItemIcons/" + std::to_string(id));
  }
  engine::GameObject& Named(const std::string& name) { return engine->scene().CreateObject(name); }
};

TEST(CombinationTest, TheCardShowsNameTimeAndIngredients) {
  struct Case {
    int id;
    const char* name;
    const char* time;
    const char* shown;
  };
  const Case cases[] = {
      {0, "", "Time: 0H 0M 0S", "- - - Free"},
      {1, "Wood", "Time: 0H 0M 4S", "- - - Free"},
      {6, "Copper Ore", "Time: 0H 0M 40S", "- - - Free"},
      {3, "Fire", "Time: 0H 0M 20S", "2 - - -"},
      {9, "Copper Nail", "Time: 0H 9M 20S", "1 - - -"},
      {7, "Iron", "Time: 0H 1M 40S", "1 3 - -"},
      {32, "CPU", "Time: 3H 0M 0S", "1 1 1 -"},
      {35, "Computer", "Time: 4H 0M 0S", "1 1 1 -"},
      {38, "Factory Design Drawings3", "Time: 5H 0M 0S", "1 1 1 -"},
      {39, "Drawing Factory Parts", "Time: 0H 0M 0S", "- - - Attendance compensation"},
      {47, "Black amethyst", "Time: 0H 0M 0S", "- - - Attendance compensation"},
  };
  // One world serves all rows, so each card is filled over the one before. Going from 6 to 3 must
  // hide the label and show a slot; going from 38 to 39 must hide three slots and bring the label
  // back.
  Book w;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    w.card->Sample(c.id);
    EXPECT_TRUE(w.card->combinationPanel1->activeSelf());
    EXPECT_EQ(w.Text(Combination::kCardName), c.name);
    EXPECT_EQ(w.Text(Combination::kCardTime), c.time);
    EXPECT_EQ(w.Shown(), c.shown);
    EXPECT_EQ(w.Icon(Combination::kCardIcon), w.ItemIcon(c.id));
  }
  // Fire's one ingredient is Wood.
  w.card->Sample(3);
  EXPECT_EQ(w.Icon(Combination::kCardIngredient1), w.ItemIcon(1));
  // Again, and after closing: the same card.
  w.card->Close();
  EXPECT_FALSE(w.card->combinationPanel1->activeSelf());
  w.card->Sample(3);
  EXPECT_EQ(w.Shown(), "2 - - -");
  EXPECT_EQ(w.Text(Combination::kCardName), "Fire");
}

TEST(CombinationTest, TheCardFollowsTheStoredTimeDivisor) {
  Book w(2);
  // Wood takes 4 s with divisor 1, so divisor 2 gives 2 s.
  w.card->Sample(1);
  EXPECT_EQ(w.Text(Combination::kCardTime), "Time: 0H 0M 2S");
}

TEST(CombinationTest, OnlyANameEndingInAnIdInParenthesesShowsACard) {
  struct Case {
    std::string name;
    int shows;  // the item whose card shows; -1 none
  };
  // The rows fit one rule: the id is what stands between the first opening parenthesis and the
  // next parenthesis or the end of the name. So "a(5(6)" gives 5, "Recipe (3" needs no closing
  // one, and "Recipe ((3)" has nothing to read. Spaces and a plus sign are accepted, but a number
  // too large for an int shows no card.
  const Case cases[] = {
      {"Recipe (12)", 12},
      {"Recipe ( 7 )", 7},
      {"(+3)", 3},
      {"a(5(6)", 5},
      {"Recipe (3", 3},
      {"Recipe12", -1},
      {"Recipe ()", -1},
      {"Recipe (3x)", -1},
      {"Recipe ((3)", -1},
      {"Recipe (99999999999)", -1},
      {"(" + std::string(100000, '9') + ")", -1},
      {std::string(100000, '('), -1},
  };
  for (const Case& c : cases) {
    // Two of the names are about 100000 characters long, so the trace keeps only the first 30.
    SCOPED_TRACE(c.name.substr(0, 30));
    // A new world for each row starts with the panel closed; a card left open by an earlier row
    // would hide a name that shows nothing.
    Book w;
    w.card->Click(&w.Named(c.name));
    EXPECT_EQ(w.card->combinationPanel1->activeSelf(), c.shows >= 0);
    if (c.shows >= 0) {
      EXPECT_EQ(w.Text(Combination::kCardName), w.catalogue->items[static_cast<std::size_t>(c.shows)].itemName);
    }
  }
}

TEST(CombinationTest, AnIdOutsideTheCatalogueShowsTheCardAsItWas) {
  // These ids can be read as ints, the last two being the limits of the type, but lie outside
  // 0..47. Unlike an unreadable id, they still open the panel.
  for (const char* name : {"(48)", "(-1)", "(2147483647)", "(-2147483648)"}) {
    SCOPED_TRACE(name);
    Book w;
    // Fire is shown and closed first, so the next click must both reopen the panel and leave its
    // old contents untouched.
    w.card->Click(&w.Named("Recipe (3)"));
    w.card->Close();
    w.card->Click(&w.Named(name));
    EXPECT_TRUE(w.card->combinationPanel1->activeSelf());
    EXPECT_EQ(w.Text(Combination::kCardName), "Fire");
    EXPECT_EQ(w.Shown(), "2 - - -");
  }
}

TEST(CombinationTest, TheBookHasOneButtonPerItemThatShowsItsCard) {
  Book w;
  // Starts at 1 because item 0 has no name and is not expected in the book.
  for (int id = 1; id <= 47; ++id) {
    SCOPED_TRACE(id);
    engine::GameObject* b = w.engine->scene().Find("Recipe (" + std::to_string(id) + ")");
    // Stops the test here if a button is missing, since the next line uses the pointer.
    ASSERT_NE(b, nullptr);
    b->GetComponent<engine::Button>()->Click();
    EXPECT_EQ(w.Text(Combination::kCardName), w.catalogue->items[static_cast<std::size_t>(id)].itemName);
  }
}

}  // namespace
