// All 103 site rows against the catalogue, and the sites of items 5 to 38 at work:
// exact-cost builds, one-short refusals, the drawing sites' offers, the closing site.
#include <gtest/gtest.h>

#include <climits>
#include <map>
#include <set>

#include "core/Database.h"
#include "core/GameManager.h"
#include "engine/Audio.h"
#include "engine/Widgets.h"
#include "factory/FactorySite.h"
#include "scene/TownScene.h"
#include "sites/SiteRows5to38.h"
#include "tests/support/SiteWorld.h"

using engine::GameObject;

namespace {

// What the catalogue says each product is built from, and its music, written out apart
// from the rows so that a slip in either shows.
struct Product {
  int id;
  // Number of sites making this product; their copy numbers run from 1 up to this.
  int copies;
  // Item ids of the building materials. A material2 of 0 means that no second material is needed.
  int material1, material2;
  int track;
};
// Each entry reads id, copies, first material, second material, track: {14, 4, 13, 22, 2} is
// product 14 with four sites, built from items 13 and 22, playing track 2.
constexpr Product kProducts[] = {
    {1, 4, 1, 0, 1},    {2, 4, 1, 0, 2},    {3, 4, 1, 2, 3},    {4, 4, 2, 0, 1},    {5, 4, 2, 4, 2},
    {6, 4, 2, 4, 2},    {7, 4, 2, 4, 4},    {8, 4, 2, 4, 4},    {9, 4, 7, 4, 5},    {10, 4, 7, 4, 5},
    {11, 4, 7, 4, 6},   {12, 4, 7, 22, 5},  {13, 4, 7, 23, 7},  {14, 4, 13, 22, 2}, {15, 4, 13, 23, 2},
    {16, 4, 13, 19, 2}, {17, 4, 13, 19, 2}, {18, 1, 13, 19, 8}, {19, 4, 7, 4, 5},   {20, 2, 13, 19, 3},
    {21, 2, 13, 19, 9}, {22, 4, 1, 4, 1},   {23, 4, 2, 4, 2},   {24, 2, 7, 4, 5},   {25, 2, 22, 23, 6},
    {26, 1, 21, 0, 4},  {27, 1, 21, 26, 9}, {28, 1, 21, 26, 9}, {29, 2, 8, 22, 7},  {30, 1, 22, 23, 5},
    {31, 1, 21, 26, 9}, {32, 1, 31, 36, 8}, {33, 1, 31, 37, 8}, {34, 1, 31, 38, 8}, {35, 1, 31, 27, 9},
    {36, 1, 39, 0, 5},  {37, 1, 39, 0, 5},  {38, 1, 39, 0, 5},
};

// The build price of copy k by the rules of each group of products.
struct Price {
  // Units of the first material, units of the second, and coins.
  int x, y, z;
};
// Copies count from 1, and most prices grow with the copy: product 12, copy 3 falls to the default
// and costs 45, 45 and 90. The cases with fixed numbers are products that have a single site, so k
// plays no part there.
Price ExpectedPrice(int product, int k) {
  switch (product) {
    case 1:
      // The first copy costs nothing; it is the one site that is always built.
      return k == 1 ? Price{0, 0, 0} : Price{k == 2 ? 25 : k == 3 ? 75 : 100, 0, k == 2 ? 25 : k == 3 ? 75 : 100};
    case 2:
      return {k == 1 ? 10 : k == 2 ? 25 : k == 3 ? 50 : 100, 0, k == 1 ? 10 : k == 2 ? 25 : k == 3 ? 50 : 100};
    case 3:
    case 5:
    case 6:
    case 7:
    case 8:
    case 22:
    case 23:
      return {25 * k, 25 * k, 25 * k};
    case 4:
      return {25 * k, 0, 25 * k};
    case 9:
    case 10:
    case 19:
      return {10 * k, 25 * k, 25 * k};
    case 26:
      return {15, 0, 100};
    case 27:
    case 28:
    case 31:
      return {15, 15, 100};
    case 32:
    case 33:
    case 34:
      return {15, 1, 500};
    case 35:
      return {15, 2, 500};
    case 36:
    case 37:
    case 38:
      return {1, 0, 500};
    default:
      return {15 * k, 15 * k, 30 * k};  // 11-18, 20, 21, 24, 25, 29, 30
  }
}

const Product& ProductOf(int id) {
  for (const Product& p : kProducts)
    if (p.id == id) return p;
  // An id outside the table ends the test with an error instead of comparing a row with the wrong
  // product.
  throw std::out_of_range("no such product");
}

TEST(AllSiteRows, EveryRowAgainstTheCatalogueAndTheRules) {
  const auto& rows = AllSiteRows();
  // Items 1 to 4 have four sites each, which makes 16 rows; the 87 rows of items 5 to 38 bring the
  // total to 103.
  ASSERT_EQ(rows.size(), 103u);
  ASSERT_EQ(SiteRows5to38().size(), 87u);
  std::set<int> slots;
  std::map<int, int> copies;
  for (const FactorySiteConfig& r : rows) {
    SCOPED_TRACE(r.className);
    EXPECT_EQ(r.className, "Factory" + std::to_string(r.makeitem) + "_" + std::to_string(r.copy));
    // Each product owns four consecutive slots, however many sites it has: Factory29_1 sits on 4 *
    // 28 + 1 = 113.
    EXPECT_EQ(r.dbNum, 4 * (r.makeitem - 1) + r.copy);
    // The insert reports false for a slot already taken, which would let two sites share one saved
    // progress entry.
    EXPECT_TRUE(slots.insert(r.dbNum).second) << "two rows on slot " << r.dbNum;
    ++copies[r.makeitem];
    const Product& p = ProductOf(r.makeitem);
    EXPECT_LE(r.copy, p.copies);
    EXPECT_EQ(r.musicTrack, p.track);
    const Price want = ExpectedPrice(r.makeitem, r.copy);
    EXPECT_EQ(std::make_tuple(r.buildCount1, r.buildCount2, r.buildCoins), std::make_tuple(want.x, want.y, want.z));
    // A product without a second material asks for none.
    if (p.material2 == 0) {
      EXPECT_EQ(r.buildCount2, 0);
    }
    EXPECT_EQ(r.alwaysBuilt, r.className == "Factory1_1");
    // These sites take their height from the scene, so the number in their row is left unchecked;
    // the others must carry one of two known heights.
    EXPECT_EQ(r.tallFromScene, r.className == "Factory1_1" || r.makeitem >= 24);
    EXPECT_EQ(r.closingSite, r.className == "Factory35_1");
    if (!r.tallFromScene) {
      EXPECT_TRUE(r.tall == 747 || r.tall == 728);
    }
  }
  // Indexing a map creates a zero for a product without rows, so a product left out altogether
  // fails here too.
  for (const Product& p : kProducts) EXPECT_EQ(copies[p.id], p.copies) << "product " << p.id;
  // The street lays out as many sites per product as there are rows.
  for (const Product& p : kProducts) EXPECT_EQ(TownLayout::kCopies[static_cast<std::size_t>(p.id)], p.copies);
}

TEST(AllSiteRows, TheSlotsOfNoSiteAreExactlyTheGaps) {
  // Slot 0 is unused because the first product starts at 1. The other gaps come from products with
  // fewer than four sites: product 18 has only slot 69, which leaves 70, 71 and 72 empty.
  std::set<int> empty = {0,   70,  71,  72,  79,  80,  83,  84,  95,  96,  99,  100, 102, 103, 104, 106,
                         107, 108, 110, 111, 112, 115, 116, 118, 119, 120, 122, 123, 124, 126, 127, 128,
                         130, 131, 132, 134, 135, 136, 138, 139, 140, 142, 143, 144, 146, 147, 148};
  // The last site, Factory38_1, is on 4 * 37 + 1 = 149, so nothing follows it.
  for (int s = 150; s <= 188; ++s) empty.insert(s);
  for (int s = 0; s <= 188; ++s) EXPECT_EQ(IsSiteSlot(s), empty.count(s) == 0) << "slot " << s;
  EXPECT_EQ(189 - empty.size(), 103u);
}

struct RowsWorld : ::testing::Test {
  SiteWorld w;
  // Returns a reference to the live count, so the tests both set and read stock through it.
  int& Stock(int id) { return w.gm->item[static_cast<std::size_t>(id)]; }
  bool Visible(std::string_view path) { return w.At(path).activeInHierarchy(); }
  // Clears stock and money, and hides the refusal message so that one left over from an earlier
  // case cannot pass for a new one. Built flags are left alone; tests that need an unbuilt site
  // reset them.
  void Empty() {
    std::fill(w.gm->item.begin(), w.gm->item.end(), 0);
    w.db->money = 0;
    w.gm->itemNotEnough->SetActive(false);
  }
};

TEST_F(RowsWorld, EachSiteStartsWithItsRowAndItsProductsMaterials) {
  w.Pass();
  for (const FactorySiteConfig& r : AllSiteRows()) {
    SCOPED_TRACE(r.className);
    FactorySite& s = w.Site(r.className);
    const Product& p = ProductOf(r.makeitem);
    EXPECT_EQ(std::make_tuple(s.makeitem, s.dbNum, s.buildCount1, s.buildCount2, s.buildCoins),
              std::make_tuple(r.makeitem, r.dbNum, r.buildCount1, r.buildCount2, r.buildCoins));
    EXPECT_EQ(std::make_pair(s.bItem1, s.bItem2), std::make_pair(p.material1, p.material2));
    GameObject& building = w.At(r.className);
    EXPECT_EQ(s.buttonImage, &building);
    if (!r.tallFromScene) {
      EXPECT_EQ(s.tall, static_cast<float>(r.tall));
    }
    // Not built on this save: the empty lot, whatever the row's height.
    if (!r.alwaysBuilt) {
      // A site's own height matters only once it is built, so it is read from the site's field
      // above and not from the building.
      EXPECT_FLOAT_EQ(building.localPosition->y, FactorySite::kEmptyLotY);
    }
  }
  // A tall-from-scene site once built stands where the scene put it.
  FactorySite& gear = w.Site("Factory29_1");
  EXPECT_FLOAT_EQ(gear.tall, TownLayout::kTallSiteY);
  // Setting the flag skips the purchase; the position is read after a Pass, when the building has
  // moved.
  w.gm->sites[113].built = 1;
  w.Pass();
  EXPECT_FLOAT_EQ(w.At("Factory29_1").localPosition->y, TownLayout::kTallSiteY);
  EXPECT_EQ(gear.title, "Gear Factory");
}

// Each site is tried with the exact price and then with each part one unit short. A refusal must
// leave stock, money and the built flag untouched, and must keep the offer open.
TEST_F(RowsWorld, ExactPriceBuildsEverySiteAndOneShortOfAnyPartIsRefused) {
  for (const FactorySiteConfig& r : SiteRows5to38()) {
    SCOPED_TRACE(r.className);
    FactorySite& s = w.Site(r.className);
    const Product& p = ProductOf(r.makeitem);
    for (int shortOf = 0; shortOf < 4; ++shortOf) {
      // 0: nothing short; 1, 2, 3: one unit short of material 1, material 2, coins.
      if (shortOf == 2 && r.buildCount2 == 0) continue;
      Empty();
      // The comparison counts as 1 when true. Factory9_1 costs 10, 25 and 25, so its run short of
      // the first material starts with 9, 25 and 25.
      Stock(p.material1) = r.buildCount1 - (shortOf == 1);
      // Item 0 stands for no material, so its count is not written for sites with a single
      // material.
      if (p.material2) Stock(p.material2) = r.buildCount2 - (shortOf == 2);
      w.db->money = r.buildCoins - (shortOf == 3);
      const std::vector<int> stock = w.gm->item;
      const std::vector<SiteProgress> slots = w.gm->sites;
      // The exact-price run comes first and builds the site, so the flag has to be cleared before
      // each refusal is tried.
      w.gm->sites[static_cast<std::size_t>(r.dbNum)].built = 0;
      s.Open();
      ASSERT_TRUE(Visible("unlock"));
      w.Tap("unlock/0/10");
      if (shortOf == 0) {
        EXPECT_EQ(w.gm->sites[static_cast<std::size_t>(r.dbNum)].built, 1);
        EXPECT_EQ(Stock(p.material1), 0);
        if (p.material2) {
          EXPECT_EQ(Stock(p.material2), 0);
        }
        EXPECT_EQ(w.db->money, 0);
        EXPECT_FALSE(Visible("unlock"));
        // Only its own slot changed.
        std::vector<SiteProgress> after = w.gm->sites;
        // The site's own entry is put back from the snapshot, after which the whole list must
        // match; a change to any other slot would show.
        after[static_cast<std::size_t>(r.dbNum)] = slots[static_cast<std::size_t>(r.dbNum)];
        EXPECT_TRUE(after == slots);
      } else {
        EXPECT_EQ(w.gm->sites[static_cast<std::size_t>(r.dbNum)].built, 0) << "short of " << shortOf;
        EXPECT_TRUE(Visible("itemNotEnough"));
        EXPECT_TRUE(Visible("unlock"));
        EXPECT_EQ(w.gm->item, stock);
        EXPECT_EQ(w.db->money, r.buildCoins - (shortOf == 3));
        // A refusal leaves the offer open, unlike a successful build, so it is closed here before
        // the next run.
        s.Close();
      }
    }
  }
}

std::string TextAt(SiteWorld& w, std::string_view path) {
  auto* t = w.At(path).GetComponent<engine::Text>();
  // A missing label gives a visible marker that fails the comparison, instead of following a null
  // pointer.
  return t ? t->text.get() : "<none>";
}

// With no second material the coins move up into the second place: Factory36_1, priced 1, 0 and
// 500, shows 1 and 500, a coin as second icon and an empty third text. Factory32_1, priced 15, 1
// and 500, fills all three places.
TEST_F(RowsWorld, OffersShowTheirCostsTheDrawingSitesTwoIcons) {
  struct Case {
    const char* site;
    const char* texts[3];
    bool third;
  };
  for (const Case& c : {Case{"Factory36_1", {"1", "500", ""}, false}, Case{"Factory37_1", {"1", "500", ""}, false},
                        Case{"Factory38_1", {"1", "500", ""}, false}, Case{"Factory26_1", {"15", "100", ""}, false},
                        Case{"Factory32_1", {"15", "1", "500"}, true}, Case{"Factory35_1", {"15", "2", "500"}, true},
                        Case{"Factory9_1", {"10", "25", "25"}, true}, Case{"Factory23_2", {"50", "50", "50"}, true}}) {
    SCOPED_TRACE(c.site);
    FactorySite& s = w.Site(c.site);
    s.Open();
    // Children 7, 8 and 9 of the offer hold the amounts, and 4, 5 and 6 the matching icons.
    for (int k = 0; k < 3; ++k) EXPECT_EQ(TextAt(w, "unlock/0/" + std::to_string(7 + k)), c.texts[k]);
    EXPECT_EQ(Visible("unlock/0/6"), c.third);
    const engine::Image* icon1 = w.At("unlock/0/4").GetComponent<engine::Image>();
    const engine::Image* icon2 = w.At("unlock/0/5").GetComponent<engine::Image>();
    EXPECT_EQ(icon1->sprite, s.bItemImg1);
    EXPECT_EQ(icon2->sprite, c.third ? s.bItemImg2 : s.coin);
    s.Close();
  }
  // The drawing sites take one Drawing Factory Parts and 500 coins; the second material is
  // none, which never refuses.
  Empty();
  Stock(39) = 1;
  w.db->money = 500;
  w.Site("Factory37_1").Make();
  EXPECT_EQ(w.gm->sites[145].built, 1);
  EXPECT_EQ(Stock(39), 0);
  // The second price is 0 units of item 0, so its count must not go below zero.
  EXPECT_EQ(Stock(0), 0);
}

TEST_F(RowsWorld, TheLateSitesNeedTheirOwnDrawingsAndTheComputerTwoBatteries) {
  struct Case {
    const char* site;
    int slot;
    int own;  // the second material it must have
  };
  for (const Case& c : {Case{"Factory32_1", 125, 36}, Case{"Factory33_1", 129, 37}, Case{"Factory34_1", 133, 38}}) {
    SCOPED_TRACE(c.site);
    Empty();
    Stock(31) = 15;
    w.db->money = 500;
    // The site's own drawing is missing while the other two are plentiful, so a row naming the
    // wrong item would build at once.
    for (int d = 36; d <= 38; ++d) Stock(d) = d == c.own ? 0 : 5;
    w.Site(c.site).Make();
    EXPECT_EQ(w.gm->sites[static_cast<std::size_t>(c.slot)].built, 0) << "built with another site's drawings";
    Stock(c.own) = 1;
    // Stock and coins were set to the exact price, so this second try can succeed only if the
    // refused one took nothing.
    w.Site(c.site).Make();
    EXPECT_EQ(w.gm->sites[static_cast<std::size_t>(c.slot)].built, 1);
    EXPECT_EQ(Stock(c.own), 0);
  }
  Empty();
  Stock(31) = 15;
  Stock(27) = 1;
  w.db->money = 500;
  w.Site("Factory35_1").Make();
  EXPECT_EQ(w.gm->sites[137].built, 0);
  // The price is two of item 27; with one the site was refused above, with everything else in
  // place.
  Stock(27) = 2;
  w.Site("Factory35_1").Make();
  EXPECT_EQ(w.gm->sites[137].built, 1);
}

// Starts each test with Factory35_1 built and its panel open. Its slot is 4 * 34 + 1 = 137.
struct ComputerSite : RowsWorld {
  FactorySite& site = w.Site("Factory35_1");
  void SetUp() override {
    w.gm->sites[137].built = 1;
    site.Open();
    w.Frames(1);
  }
  void CollectOne() {
    // Puts one finished unit on the line directly, so no production time has to pass before the
    // tap collects it.
    w.gm->sites[137].finished = 1;
    w.Frames(1);  // the line shows the unit
    w.Tap("factory/0/5/6");
  }
};

TEST_F(ComputerSite, TheFirstComputerShowsTheClosingMessageOnceAndEachScores100) {
  EXPECT_EQ(site.endMessage, w.gm->endMessage);
  ASSERT_FALSE(Visible("endMessage"));
  CollectOne();
  EXPECT_TRUE(Visible("endMessage"));
  EXPECT_EQ(w.db->endCount, 1);
  EXPECT_EQ(w.db->score, 100);
  EXPECT_EQ(Stock(35), 1);
  // The labels are refreshed during a frame, so the new score can be read only after one has run.
  w.Frames(1);
  EXPECT_EQ(TextAt(w, "endMessage/0/EndScore"), "Score: 100");
  EXPECT_EQ(TextAt(w, "TopBar/scoreText"), "100");
  w.Tap("endMessage/0/Closes");
  EXPECT_FALSE(Visible("endMessage"));
  // Nine more units after the first make ten, at 100 points each. The closing message was
  // dismissed above, so if it is showing afterwards, a later unit opened it.
  for (int i = 2; i <= 10; ++i) CollectOne();
  EXPECT_FALSE(Visible("endMessage")) << "shown again";
  EXPECT_EQ(w.db->score, 1000);
  EXPECT_EQ(w.db->allProduction, 10);
  w.Pass();
  EXPECT_EQ(TextAt(w, "TopBar/scoreText"), "1000");
  EXPECT_EQ(w.Store().GetInt("score", 0), 1000);
  EXPECT_EQ(w.Store().GetInt("endCount", 0), 1);
}

TEST_F(ComputerSite, TheScoreStopsAtTheTopOfTheIntRange) {
  // A non-zero count marks the closing message as already shown, so it stays out of the way of the
  // later taps.
  w.db->endCount = 1;
  w.db->score = INT_MAX - 150;
  CollectOne();
  EXPECT_EQ(w.db->score, INT_MAX - 50);
  CollectOne();
  // Adding 100 to INT_MAX - 50 would overflow a signed int, which is undefined behaviour; the
  // score has to stop at INT_MAX and stay there on the next unit.
  EXPECT_EQ(w.db->score, INT_MAX);
  CollectOne();
  EXPECT_EQ(w.db->score, INT_MAX);
}

TEST_F(ComputerSite, AnEmptyLineWithAFullWarehouseSaysFullAndScoresNothing) {
  // Fifty units of another item fill the warehouse. The total is brought up to date by the Pass,
  // and the assertion below makes sure of it before the tap.
  Stock(1) = 50;
  w.Pass();
  ASSERT_EQ(w.db->all, 50);
  w.Tap("factory/0/5/6");
  EXPECT_TRUE(Visible("fullMessage"));
  EXPECT_EQ(w.db->score, 0);
  EXPECT_EQ(w.db->endCount, 0);
  EXPECT_FALSE(Visible("endMessage"));
}

TEST_F(RowsWorld, EachProductsPanelPlaysItsOwnTrack) {
  auto playing = [&](int track) {
    auto* src = w.At("FactoryMusic" + std::to_string(track)).GetComponent<engine::AudioSource>();
    return src->isPlaying();
  };
  for (const Product& p : kProducts) {
    if (p.id == 1) continue;
    SCOPED_TRACE(p.id);
    // The copy count doubles as the number of the product's last site, so this opens Factory9_4
    // for product 9 and Factory18_1 for product 18.
    const std::string name = "Factory" + std::to_string(p.id) + "_" + std::to_string(p.copies);
    FactorySite& s = w.Site(name);
    w.gm->sites[static_cast<std::size_t>(s.dbNum)].built = 1;
    s.Open();
    for (int t = 1; t <= 9; ++t) EXPECT_EQ(playing(t), t == p.track) << "track " << t;
    // Closed before the next product, whose check expects all other tracks to be silent.
    s.Close();
    EXPECT_FALSE(playing(p.track));
  }
}

TEST(SlotsOfNoSite, AStoredBuiltFlagThereIsIgnoredAndKept) {
  // A save that marks slots of no site built and busy: nothing appears for them, the
  // sites around them start as stored, and the entries are written back as they were.
  engine::MemoryPreferences save = SiteWorld::PlayedSave();
  std::string locks, counts;
  for (int s = 0; s <= 188; ++s) {
    const bool stray = !IsSiteSlot(s);
    // Slot 69 is Factory18_1, a real site stored as built. Every entry is one character and a
    // comma, so slot s stands at index 2 * s; index 2, changed further down, is therefore slot 1,
    // Factory1_1.
    locks += std::string(s ? "," : "") + (stray || s == 69 ? "1" : "0");
    counts += std::string(s ? "," : "") + (stray ? "3" : "0");
  }
  save.SetString("locks", locks);
  save.SetString("fcount", counts);
  save.SetInt("maxId", 47);
  SiteWorld w(save);
  w.Pass();
  int built = 0, buildings = 0;
  for (const FactorySiteConfig& r : AllSiteRows()) {
    ++buildings;
    // The comparison adds 1 for each building that does not stand at the empty-lot height, which
    // counts the built sites by what the scene shows.
    built += w.At(r.className).localPosition->y != FactorySite::kEmptyLotY;
  }
  EXPECT_EQ(buildings, 103);
  EXPECT_EQ(built, 2) << "only Factory1_1 and the stored Factory18_1";
  EXPECT_FLOAT_EQ(w.At("Factory18_1").localPosition->y, 728);
  // The street holds the groups only: no building for a stray slot.
  std::size_t inGroups = 0;
  GameObject& street = w.At("FactorySites");
  // Asserted first, so that the walk over the groups below starts from the expected street.
  ASSERT_EQ(street.childCount(), TownLayout::kStreetOrder.size());
  for (std::size_t g = 0; g < street.childCount(); ++g)
    for (std::size_t k = 0; k < street.GetChild(g)->childCount(); ++k)
      inGroups += street.GetChild(g)->GetChild(k)->GetComponent<FactorySite>() != nullptr ||
                  street.GetChild(g)->GetChild(k)->GetComponent<engine::Button>() != nullptr;
  EXPECT_EQ(inGroups, 103u);
  // Both lists are written out explicitly, so the comparison is with freshly saved strings and not
  // with the ones loaded at the start.
  w.gm->LockSave();
  w.gm->CountsSave();
  w.Pass();
  // Factory1_1 is built at every start; every other entry is as stored.
  locks[2] = '1';
  EXPECT_EQ(w.Store().GetString("locks", ""), locks);
  EXPECT_EQ(w.Store().GetString("fcount", ""), counts);
}

}  // namespace
