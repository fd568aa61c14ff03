/*
 * Keeps four delivery orders as nine lines of item id and amount in the save store, and fills them
 * from the warehouse stock. Start draws the orders that hold an empty id; Update then copies the
 * prices and icons of the stored ids, works out the rewards from those prices and writes the
 * labels and images. Receive pays the reward left by the last Update, and both it and OkChange
 * call Draw to replace an order's lines. Positions 0 to 8 tie the line table, labels and icons
 * together by index.
 */
#include "town/Quest.h"

#include <fmt/format.h>

#include <algorithm>
#include <climits>

#include "core/Database.h"
#include "core/GameManager.h"
#include "core/Inventory.h"
#include "core/ItemDatabase.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Widgets.h"
#include "engine/Wires.h"
#include "town/Money.h"

namespace {

// Pointers to members let one loop over positions reach the separately named fields of the store.
// `pool` picks both the item list and the amount range.
struct Line {
  int Database::*item;
  int Database::*amount;
  int pool;  // 1..4
};
// Positions 0..8: order 1 has one line, order 2 two, orders 3 and 4 three each.
constexpr std::array<Line, Quest::kLines> kLineKeys = {{
    {&Database::quest1_1, &Database::count1_1, 1},
    {&Database::quest2_1, &Database::count2_1, 1},
    {&Database::quest2_2, &Database::count2_2, 2},
    {&Database::quest3_1, &Database::count3_1, 1},
    {&Database::quest3_2, &Database::count3_2, 2},
    {&Database::quest3_3, &Database::count3_3, 3},
    {&Database::quest4_1, &Database::count4_1, 2},
    {&Database::quest4_2, &Database::count4_2, 3},
    {&Database::quest4_3, &Database::count4_3, 4},
}};
// Half-open amount ranges by pool.
constexpr std::array<std::pair<int, int>, 4> kAmounts = {{{10, 23}, {10, 18}, {5, 13}, {1, 8}}};

// Writes a number into a label only when it shows another one, so a steady frame
// neither allocates nor makes the label be laid out again.
void ShowNumber(engine::Text* label, int value) {
  // The digits live in this local buffer, so no temporary string is built; assign copies them
  // before the buffer goes away.
  const fmt::format_int digits(value);
  label->text.assign(std::string_view(digits.data(), digits.size()));
}

}  // namespace

Quest::Quest() {
  Bind("QuestDBSetting1", &Quest::QuestDBSetting1);
  Bind("QuestDBSetting2", &Quest::QuestDBSetting2);
  Bind("QuestDBSetting3", &Quest::QuestDBSetting3);
  Bind("QuestDBSetting4", &Quest::QuestDBSetting4);
  Bind("Receive1", &Quest::Receive1);
  Bind("Receive2", &Quest::Receive2);
  Bind("Receive3", &Quest::Receive3);
  Bind("Receive4", &Quest::Receive4);
  Bind("Change1", &Quest::Change1);
  Bind("Change2", &Quest::Change2);
  Bind("Change3", &Quest::Change3);
  Bind("Change4", &Quest::Change4);
  Bind("OkChange", &Quest::OkChange);
  Bind("CloseMessage", &Quest::CloseMessage);
  Bind("Open", &Quest::Open);
  Bind("Close", &Quest::Close);
}

// `order` must be 1 to 4. Order 3 reads index 2 and gets position 3, so with LineCount its lines
// are 3, 4 and 5.
int Quest::FirstLine(int order) {
  static constexpr std::array<int, kOrders> first{0, 1, 3, 6};
  return first[static_cast<std::size_t>(order - 1)];
}

int Quest::LineCount(int order) {
  return order == 1 ? 1 : order == 2 ? 2 : 3;
}

// The result refers to the store's own field, so assigning to it, as Draw does, changes the stored
// order.
int& Quest::LineItem(int position) const {
  return db->*kLineKeys[static_cast<std::size_t>(position)].item;
}

int& Quest::LineAmount(int position) const {
  return db->*kLineKeys[static_cast<std::size_t>(position)].amount;
}

const std::vector<int>& Quest::Pool(int position) const {
  switch (kLineKeys[static_cast<std::size_t>(position)].pool) {
    case 1:
      return item1;
    case 2:
      return item2;
    case 3:
      return item3;
    default:
      return item4;
  }
}

// The id doubles as the catalogue index. An id outside the catalogue gives null, so test the
// result before use.
const Item* Quest::Record(int id) const {
  if (id < 0 || static_cast<std::size_t>(id) >= itemdb->size()) return nullptr;
  return &(*itemdb)[static_cast<std::size_t>(id)];
}

void Quest::Refresh() {
  if (auto* grid = gameObject().GetComponent<Inventory>()) grid->Printing();
}

void Quest::Wires(engine::WireCheck& check) const {
  check("db", db)("gm", gm)("itemdb", itemdb)("notEnough", notEnough)("quest", quest)("message", message)(
      "changeMessage", changeMessage);
  for (std::size_t p = 0; p < texts1.size(); ++p) check(fmt::format("texts1[{}]", p), texts1[p]);
  for (std::size_t k = 0; k < texts2.size(); ++k) check(fmt::format("texts2[{}]", k), texts2[k]);
  for (std::size_t p = 0; p < images.size(); ++p) check(fmt::format("images[{}]", p), images[p]);
}

void Quest::Start() {
  messageParts_.Resolve(message->GetChild(0), "Quest");
  for (std::size_t p = 0; p < images.size(); ++p)
    icons_[p] = engine::Handle<engine::Image>(images[p]->GetComponent<engine::Image>());
  // Id 0 marks a line not drawn yet; the default pools hold no 0. One such line redraws its whole
  // order, so if only the second id of order 3 is 0, its first and third lines change too.
  if (db->quest1_1 == 0) QuestDBSetting1();
  if (db->quest2_1 == 0 || db->quest2_2 == 0) QuestDBSetting2();
  if (db->quest3_1 == 0 || db->quest3_2 == 0 || db->quest3_3 == 0) QuestDBSetting3();
  if (db->quest4_1 == 0 || db->quest4_2 == 0 || db->quest4_3 == 0) QuestDBSetting4();
  for (int p = 0; p < kLines; ++p)
    if (!Record(LineItem(p)))
      engine::Log::Warning(
          fmt::format("orders: stored line {} names item {}, which is not in the catalogue; it pays "
                      "nothing and cannot be filled",
                      p + 1, LineItem(p)));
}

// Setting must go first: Reward multiplies the prices it copies, and Images shows the sprites it
// copies.
void Quest::Update() {
  Setting();
  Reward();
  Count();
  Images();
}

void Quest::Setting() {
  for (int p = 0; p < kLines; ++p) {
    // A stored id outside the catalogue (a damaged save) reads as the empty entry.
    const Item* record = Record(LineItem(p));
    item.itemPrice = record ? record->itemPrice : 0;
    item.itemImage = record ? record->itemImage : nullptr;
    itemPrice[static_cast<std::size_t>(p)] = item.itemPrice;
    itemImage[static_cast<std::size_t>(p)] = item.itemImage;
  }
}

int Quest::RewardFor(long long value) {
  // The goods' value is a 32-bit sum; the coin steps are single precision.
  const int s = static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX));
  // Truncation is toward zero: a value of 25 gives 0.25, then 27.5, and returns 27.
  float f = static_cast<float>(s);
  f = f / 100.0f;
  f = f * 110.0f;
  // INT_MAX has no exact float form, so the limit is 2^31; casting a float that large to int would
  // be undefined. A value of 2000000000 comes to about 2.2 billion here and returns INT_MAX.
  if (f >= 2147483648.0f) return INT_MAX;
  if (f <= -2147483648.0f) return INT_MIN;
  return static_cast<int>(f);
}

void Quest::Reward() {
  for (int k = 1; k <= kOrders; ++k) {
    // Summed in 64 bits, as price times amount can pass the int range; RewardFor does the
    // clamping.
    long long s = 0;
    for (int p = FirstLine(k); p < FirstLine(k) + LineCount(k); ++p)
      s += static_cast<long long>(itemPrice[static_cast<std::size_t>(p)]) * LineAmount(p);
    reward[static_cast<std::size_t>(k - 1)] = RewardFor(s);
    ShowNumber(texts2[static_cast<std::size_t>(k - 1)], reward[static_cast<std::size_t>(k - 1)]);
  }
}

void Quest::Count() {
  for (int p = 0; p < kLines; ++p) ShowNumber(texts1[static_cast<std::size_t>(p)], LineAmount(p));
}

void Quest::Images() {
  for (std::size_t p = 0; p < icons_.size(); ++p)
    if (engine::Image* image = icons_[p].Resolve()) image->sprite = itemImage[p];
}

void Quest::Draw(int order) {
  Refresh();
  auto& random = engine().random;
  const int first = FirstLine(order), last = first + LineCount(order);
  // The drawn index is used unchecked, so a pool must hold at least one id.
  for (int p = first; p < last; ++p) {
    const std::vector<int>& pool = Pool(p);
    LineItem(p) = pool[static_cast<std::size_t>(random.Range(0, static_cast<int>(pool.size())))];
  }
  // Amounts come in a second pass, after all of the order's items; merging the loops would hand
  // out the random numbers in another sequence. Pool 1 gives 10 to 22 units, pool 4 gives 1 to 7.
  for (int p = first; p < last; ++p) {
    const auto [lo, hi] = kAmounts[static_cast<std::size_t>(kLineKeys[static_cast<std::size_t>(p)].pool - 1)];
    LineAmount(p) = random.Range(lo, hi);
  }
}

void Quest::QuestDBSetting1() {
  Draw(1);
}
void Quest::QuestDBSetting2() {
  Draw(2);
}
void Quest::QuestDBSetting3() {
  Draw(3);
}
void Quest::QuestDBSetting4() {
  Draw(4);
}

void Quest::Receive(int order) {
  // The stock may have changed while the panel was shown (a calendar reward, a
  // purchase): judge and take the current stock, not the copies of the last refresh.
  Refresh();
  const int first = FirstLine(order), last = first + LineCount(order);
  // Tests every line before anything is taken, so an order is filled whole or not at all. Each
  // line is judged alone, which relies on an order's lines using different pools and the default
  // pools sharing no id; with a shared id, two lines would count the same stock twice.
  for (int p = first; p < last; ++p) {
    const Item* record = Record(LineItem(p));
    if (!record || record->itemCount < LineAmount(p)) {
      notEnough->SetActive(true);
      return;
    }
  }
  // Pays for the lines as they stand, so this must come before Draw replaces them.
  db->money = AddCapped(db->money, reward[static_cast<std::size_t>(order - 1)]);
  db->cash = AddCapped(db->cash, kCash[static_cast<std::size_t>(order - 1)]);
  for (int p = first; p < last; ++p) {
    const int id = LineItem(p);
    if (static_cast<std::size_t>(id) < gm->item.size())
      gm->item[static_cast<std::size_t>(id)] = Record(id)->itemCount - LineAmount(p);
  }
  // The stock is already reduced and saved when Draw refreshes the grid and picks the new lines.
  gm->ItemSave();
  Draw(order);
}

void Quest::Receive1() {
  Receive(1);
}
void Quest::Receive2() {
  Receive(2);
}
void Quest::Receive3() {
  Receive(3);
}
void Quest::Receive4() {
  Receive(4);
}

// The flag remembers which order the question is about until OkChange or CloseMessage runs.
void Quest::AskChange(bool& flag) {
  changeMessage->SetActive(true);
  flag = true;
}

void Quest::Change1() {
  AskChange(change1);
}
void Quest::Change2() {
  AskChange(change2);
}
void Quest::Change3() {
  AskChange(change3);
}
void Quest::Change4() {
  AskChange(change4);
}

void Quest::OkChange() {
  // The lowest flagged order wins: with change2 and change4 both set, order 2 is redrawn. The
  // number is taken now because CloseMessage clears the flags.
  const int order = change1 ? 1 : change2 ? 2 : change3 ? 3 : change4 ? 4 : 0;
  if (order == 0) return;
  if (db->cash >= 1) {
    db->cash -= 1;
    Draw(order);
    CloseMessage();
  } else {
    CloseMessage();
    ShowMessagePanel(message, messageParts_, "You don't have enough Cash");
  }
}

void Quest::CloseMessage() {
  change1 = change2 = change3 = change4 = false;
  changeMessage->SetActive(false);
}

void Quest::Open() {
  quest->SetActive(true);
  Refresh();
}

void Quest::Close() {
  quest->SetActive(false);
}
