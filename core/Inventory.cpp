/*
 * Shows the stock as a grid of cells, each item in at most one cell. Start builds the cells, and
 * Printing goes through all item ids, giving a cell to items in stock, emptying the cells of items
 * that ran out and writing the counts. Cells point at the catalogue's own records, so a count
 * written through a cell changes the shared record. Record 0 stands for an empty cell.
 */
#include "core/Inventory.h"

#include <fmt/format.h>

#include "core/Database.h"
#include "core/GameManager.h"
#include "core/ItemDatabase.h"
#include "core/Slot.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Widgets.h"
#include "engine/Wires.h"

Inventory* Inventory::instance = nullptr;

namespace {

// The size of an object's rectangle in its own units: the parent's size spread by the
// anchors plus the offsets; a top-level object sits in the canvas.
engine::Vec2 RectSize(const engine::GameObject* obj) {
  if (!obj) return {};
  const auto* rt = obj->GetComponent<engine::RectTransform>();
  if (!rt) return {};
  const engine::GameObject* parent = obj->parent();
  // The recursion ends at an object whose parent is the topmost one, which counts as the canvas.
  const engine::Vec2 ps = parent && parent->parent() ? RectSize(parent) : engine::CanvasSize();
  // With a parent 800 wide, anchors at 0.25 and 0.75 and offsets of 10 and -10, the width is 400 -
  // 10 - 10 = 380.
  return {ps.x * (rt->anchorMax->x - rt->anchorMin->x) + rt->offsetMax->x - rt->offsetMin->x,
          ps.y * (rt->anchorMax->y - rt->anchorMin->y) + rt->offsetMax->y - rt->offsetMin->y};
}

}  // namespace

Inventory::Inventory() {
  Bind("Printing", &Inventory::Printing);
}

// The copy takes neither the cells nor the found components; its own Start makes and finds them.
Inventory::Inventory(const Inventory& other)
    : ComponentOf(other), slot(other.slot), inventory(other.inventory), xrow(other.xrow), yrow(other.yrow) {}

Inventory::~Inventory() {
  // Another inventory may have registered since, and its pointer must survive this one's end.
  if (instance == this) instance = nullptr;
}

void Inventory::Wires(engine::WireCheck& check) const {
  check("slot", slot)("inventory", inventory);
}

void Inventory::Awake() {
  instance = this;
}

void Inventory::Start() {
  catalogue_ = gameObject().GetComponent<ItemDatabase>();
  maxId = catalogue_ ? catalogue_->maxId : ItemDatabase::kMaxId;
  db = gameObject().GetComponent<Database>();
  gm = gameObject().GetComponent<GameManager>();
  xrow = db ? db->xrow : 0;
  yrow = db ? db->yrow : 0;
  // Multiplied in 64 bits, since two large stored numbers could overflow int and slip under the
  // limit.
  if (xrow > 0 && yrow > 0 && static_cast<long long>(xrow) * yrow > kMaxCells) {
    engine::Log::Warning(fmt::format(
        "Inventory: stored grid {} x {} has more cells than the warehouse can ever hold ({}); using {} x {}", xrow,
        yrow, kMaxCells, kFirstRunColumns, kFirstRunRows));
    xrow = kFirstRunColumns;
    yrow = kFirstRunRows;
    // The replacement goes back into db, so the next save holds a grid that can be built.
    if (db) {
      db->xrow = xrow;
      db->yrow = yrow;
    }
  }
  SlotMake(xrow, yrow);
}

// Cells are square, with a side of the panel's width divided by the columns, and rows run down
// from the top. In a panel 500 by 1000 with 5 columns the side is 100; row 1, column 2 spans 200
// to 300 across and 800 to 900 up, has number 7 and is named Slot2.3.
void Inventory::SlotMake(int xCount, int yCount) {
  if (xCount < 1) return;
  const engine::Vec2 wh = RectSize(inventory);
  const float W = wh.x, H = wh.y;
  const float a = W / static_cast<float>(xCount);
  if (yCount < 1) return;
  engine::Scene& scene = gameObject().scene();
  for (int r = 0; r < yCount; ++r) {
    for (int c = 0; c < xCount; ++c) {
      engine::GameObject& cell = scene.Instantiate(*slot, inventory);
      cell.name = "Slot" + std::to_string(r + 1) + "." + std::to_string(c + 1);
      auto* rt = cell.GetComponent<engine::RectTransform>();
      if (!rt) rt = &cell.AddComponent<engine::RectTransform>();
      const float fc = static_cast<float>(c), fr = static_cast<float>(r);
      rt->anchorMin = {0, 0};
      rt->anchorMax = {1, 1};
      rt->offsetMin = {a * fc, H - a * (fr + 1)};
      rt->offsetMax = {-(W - a * (fc + 1)), -a * fr};
      cell.localScale = {1, 1, 0};
      Slot* s = cell.GetComponent<Slot>();
      if (!s) s = &cell.AddComponent<Slot>();
      s->number = r * xCount + c;
      slotScripts.emplace_back(s);
    }
  }
}

// Ids are positions in the catalogue. DeleteItem and ItemFix compare cells by this pointer, so
// cells must hold the catalogue's records and not copies.
Item* Inventory::Record(int id) const {
  if (!catalogue_ || id < 0 || static_cast<std::size_t>(id) >= catalogue_->items.size()) return nullptr;
  return &catalogue_->items[static_cast<std::size_t>(id)];
}

void Inventory::Printing() {
  // A refresh may come before this component's start (another component's start or a
  // button): the central object's catalogue and game manager are found then.
  if (!catalogue_) catalogue_ = gameObject().GetComponent<ItemDatabase>();
  if (!gm) gm = gameObject().GetComponent<GameManager>();
  if (!gm) return;
  for (int id = 1; id <= maxId; ++id) {
    // An id beyond the stock list counts as 0 and so loses its cell.
    const int n = static_cast<std::size_t>(id) < gm->item.size() ? gm->item[static_cast<std::size_t>(id)] : 0;
    ItemAdd(n, id);
    ItemFix(n, id);
  }
}

// A negative count neither adds nor removes a cell.
void Inventory::ItemAdd(int item, int num) {
  if (item > 0)
    AddItem(num);
  else if (item == 0)
    DeleteItem(num);
}

// Does nothing when the grid is full or the item already has a cell. The count is left to ItemFix,
// which Printing calls next.
void Inventory::AddItem(int number) {
  Slot* firstEmpty = nullptr;
  for (const auto& slot : slotScripts)
    if (Slot* s = slot.Resolve(); s && s->Empty()) {
      firstEmpty = s;
      break;
    }
  if (!firstEmpty) return;
  for (const auto& slot : slotScripts)
    if (Slot* s = slot.Resolve(); s && s->item && s->item->id == number) return;
  Item* record = Record(number);
  if (!record) return;
  firstEmpty->item = record;
  ItemImageChange(&firstEmpty->gameObject());
}

void Inventory::DeleteItem(int number) {
  Item* record = Record(number);
  Item* empty = Record(0);
  if (!record || !empty) return;
  for (const auto& slot : slotScripts) {
    Slot* s = slot.Resolve();
    if (!s || s->item != record) continue;
    // The empty record goes in first, because the two calls below work on whatever the cell holds:
    // the icon is hidden and the 0 is written to the empty record.
    s->item = empty;
    ItemImageChange(&s->gameObject());
    ItemCountChange(&s->gameObject(), 0);
    return;
  }
}

// Here `db` is the count, not the database member. The record gets it even if no cell shows the
// item.
void Inventory::ItemFix(int db, int number) {
  Item* record = Record(number);
  if (!record) return;
  record->itemCount = db;
  for (const auto& slot : slotScripts)
    if (Slot* s = slot.Resolve(); s && s->item == record) {
      ItemCountChange(&s->gameObject(), db);
      return;
    }
}

void Inventory::ItemCountChange(engine::GameObject* _slot, int x) {
  if (!_slot) return;
  if (Slot* s = _slot->GetComponent<Slot>(); s && s->item) s->item->itemCount = x;
  engine::GameObject* icon = _slot->GetChild(0);
  engine::GameObject* holder = icon ? icon->GetChild(0) : nullptr;
  engine::GameObject* label = holder ? holder->GetChild(0) : nullptr;
  // A count of 0 is shown as no text at all.
  if (auto* t = label ? label->GetComponent<engine::Text>() : nullptr) t->text = x == 0 ? "" : std::to_string(x);
}

void Inventory::ItemImageChange(engine::GameObject* _slot) {
  if (!_slot) return;
  Slot* s = _slot->GetComponent<Slot>();
  engine::GameObject* icon = _slot->GetChild(0);
  if (!s || !s->item || !icon) return;
  auto* image = icon->GetComponent<engine::Image>();
  // An item with a value of 0 has its icon hidden, and the sprite is cleared only for the empty
  // record.
  if (s->item->itemValue != 0) {
    icon->SetActive(true);
    if (image) image->sprite = s->item->itemImage;
  } else {
    icon->SetActive(false);
    if (s->item->id == 0 && image) image->sprite = nullptr;
  }
}
