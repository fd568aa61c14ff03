#include <gtest/gtest.h>

#include <climits>

#include "engine/Log.h"
#include "tests/support/CapturedLog.h"
#include "tests/town/TownWorld.h"

namespace {

// Rectangle of a cell relative to the grid panel's top-left corner: left, right, and the
// distances of its top and bottom edges below the panel's top.
struct CellBox {
  float left, right, top, bottom;
};
CellBox BoxOf(engine::GameObject& grid, engine::GameObject& cell) {
  const engine::Rect g = engine::WorldRect(grid);
  const engine::Rect c = engine::WorldRect(cell);
  return {c.xMin - g.xMin, c.xMax - g.xMin, g.yMax - c.yMax, g.yMax - c.yMin};
}

TEST(InventoryTest, TheFirstRunBuildsFiveByTenCells) {
  TownWorld w;  // a fresh save: the first run sets 5 x 10
  EXPECT_EQ(w.inventory->inventory->childCount(), 50u);
  EXPECT_EQ(w.inventory->slotScripts.size(), 50u);
  EXPECT_EQ(w.sells->arrayObject.size(), 50u);
}

TEST(InventoryTest, GridOfFiveByTenHundredUnitCellsRowByRow) {
  TownWorld w;
  // A 500 x 500 grid panel in the warehouse window, built afresh.
  engine::GameObject& grid = w.engine->scene().CreateObject("grid500", w.gm->warehouse->GetChild(0));
  grid.AddComponent<engine::RectTransform>().SetSize({500, 500});
  w.inventory->inventory = &grid;
  w.inventory->slotScripts.clear();
  w.inventory->SlotMake(5, 10);
  ASSERT_EQ(grid.childCount(), 50u);
  ASSERT_EQ(w.inventory->slotScripts.size(), 50u);
  auto cell = [&](std::size_t i) -> engine::GameObject& { return *grid.GetChild(i); };
  EXPECT_EQ(cell(0).name, "Slot1.1");
  EXPECT_EQ(cell(49).name, "Slot10.5");
  // Row 2, column 3 (from 1) is index 7.
  EXPECT_EQ(cell(7).name, "Slot2.3");
  EXPECT_EQ(w.inventory->slotScripts[7]->number, 7);
  EXPECT_EQ(&w.inventory->slotScripts[7]->gameObject(), &cell(7));
  const CellBox b = BoxOf(grid, cell(7));
  EXPECT_FLOAT_EQ(b.left, 200);
  EXPECT_FLOAT_EQ(b.right, 300);
  EXPECT_FLOAT_EQ(b.top, 100);
  EXPECT_FLOAT_EQ(b.bottom, 200);
  EXPECT_EQ(cell(7).localScale, (engine::Vec3{1, 1, 0}));
  // Rows past the panel's height lie below its bottom edge.
  EXPECT_FLOAT_EQ(BoxOf(grid, cell(49)).bottom, 1000);
  // Every cell starts empty with its own record and the template's hidden icon.
  for (const auto& slot : w.inventory->slotScripts) {
    Slot* s = slot.Resolve();
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(s->Empty());
    EXPECT_FALSE(s->gameObject().GetChild(0)->activeSelf());
  }
  EXPECT_NE(w.inventory->slotScripts[0]->item, w.inventory->slotScripts[1]->item);
}

TEST(InventoryTest, PlacesInIdOrderThenFillsGapsWithoutSorting) {
  TownWorld w(PlayedSeed(StockList({{1, 3}, {2, 12}, {5, 4}})));
  w.inventory->Printing();
  Item* records = w.catalogue->items.data();
  ASSERT_EQ(w.inventory->slotScripts[0]->item, &records[1]);
  ASSERT_EQ(w.inventory->slotScripts[1]->item, &records[2]);
  ASSERT_EQ(w.inventory->slotScripts[2]->item, &records[5]);
  EXPECT_TRUE(w.inventory->slotScripts[3]->Empty());
  EXPECT_EQ(w.CountText(1), "12");
  EXPECT_TRUE(w.Cell(1).GetChild(0)->activeSelf());
  EXPECT_EQ(w.Cell(1).GetChild(0)->GetComponent<engine::Image>()->sprite, records[2].itemImage);
  EXPECT_FALSE(w.Cell(3).GetChild(0)->activeSelf());

  // Item 2 runs out: its cell empties, and the next item into stock takes that gap.
  w.Stock(2) = 0;
  w.inventory->Printing();
  EXPECT_TRUE(w.inventory->slotScripts[1]->Empty());
  EXPECT_EQ(w.inventory->slotScripts[1]->item, &records[0]);
  EXPECT_EQ(w.CountText(1), "");
  EXPECT_FALSE(w.Cell(1).GetChild(0)->activeSelf());
  EXPECT_EQ(records[2].itemCount, 0);

  w.Stock(7) = 2;
  w.inventory->Printing();
  EXPECT_EQ(w.inventory->slotScripts[1]->item, &records[7]);
  EXPECT_EQ(w.inventory->slotScripts[2]->item, &records[5]);
  EXPECT_EQ(w.CountText(1), "2");
  // An item keeps its cell while it has stock; counts follow at each refresh only.
  w.Stock(5) = 9;
  EXPECT_EQ(w.CountText(2), "4");
  w.inventory->Printing();
  EXPECT_EQ(w.CountText(2), "9");
  EXPECT_EQ(records[5].itemCount, 9);
}

TEST(InventoryTest, StockCountsReachTheCatalogueWithOrWithoutACell) {
  TownWorld w(PlayedSeed(StockList({{3, 6}, {4, -2}})));
  w.catalogue->items[9].itemCount = 5;  // stale: item 9 never had stock
  w.inventory->Printing();
  EXPECT_EQ(w.catalogue->items[3].itemCount, 6);
  EXPECT_EQ(w.catalogue->items[9].itemCount, 0);
  // A negative count is written but neither shown nor given a cell.
  EXPECT_EQ(w.catalogue->items[4].itemCount, -2);
  EXPECT_EQ(w.inventory->slotScripts[0]->item, &w.catalogue->items[3]);
  EXPECT_TRUE(w.inventory->slotScripts[1]->Empty());
}

TEST(InventoryTest, NoColumnsOrRowsMakeNoCellsAndRefreshesStillWriteCounts) {
  for (auto [x, y] : {std::pair{0, 10}, std::pair{5, 0}}) {
    TownWorld w([&](engine::PreferencesStore& p) {
      PlayedSeed(StockList({{1, 4}}))(p);
      p.SetInt("xrow", x);
      p.SetInt("yrow", y);
    });
    EXPECT_EQ(w.inventory->inventory->childCount(), 0u);
    w.inventory->Printing();
    EXPECT_EQ(w.catalogue->items[1].itemCount, 4);
  }
}

// A stored grid with more cells than the warehouse can ever hold units is damage of that
// value: the game starts on the first-run grid instead of building a million cells.
TEST(InventoryTest, AStoredGridPastTheWarehouseCapacityIsReplacedWithAWarning) {
  const std::pair<int, int> grids[] = {{1000, 1000}, {26, 10}, {1, 251}, {INT_MAX, INT_MAX}};
  for (auto [x, y] : grids) {
    SCOPED_TRACE(testing::Message() << x << " x " << y);
    CapturedLog log;
    TownWorld w([&](engine::PreferencesStore& p) {
      PlayedSeed(StockList({{1, 4}}))(p);
      p.SetInt("xrow", x);
      p.SetInt("yrow", y);
    });
    EXPECT_EQ(w.inventory->inventory->childCount(), 50u);
    EXPECT_EQ(w.sells->arrayObject.size(), 50u);
    EXPECT_EQ(w.db->xrow, 5);
    EXPECT_EQ(w.db->yrow, 10);
    bool warned = false;
    for (auto& line : engine::Log::TakeCaptured()) warned = warned || line.find("stored grid") != std::string::npos;
    EXPECT_TRUE(warned);
  }
  // The largest grid the capacity allows is kept.
  TownWorld w([&](engine::PreferencesStore& p) {
    PlayedSeed(StockList({{1, 4}}))(p);
    p.SetInt("xrow", 25);
    p.SetInt("yrow", 10);
  });
  EXPECT_EQ(w.inventory->inventory->childCount(), 250u);
}

}  // namespace
