/*
 * Keeps the running state of the game: the stock of each item and what each site slot has queued,
 * working, finished and built. Start sizes both for the catalogue and fills them from the texts db
 * loaded in Awake. After that, the methods ending in Save only mark a list as changed, and its
 * text is joined through JoinList when db next needs it. Update writes the save every frame, while
 * Saver refreshes labels and the stock total and Ranker sends scores, each queueing its own next
 * run. The other methods mostly answer buttons by switching panels or paying for warehouse space.
 */
#include "core/GameManager.h"

#include <fmt/format.h>

#include <algorithm>
#include <climits>

#include "core/BannerAd.h"
#include "core/Database.h"
#include "core/EffectSounds.h"
#include "core/Inventory.h"
#include "core/ItemDatabase.h"
#include "core/LabelText.h"
#include "core/SaveLists.h"
#include "core/StoreLink.h"
#include "core/TitleMusic.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Widgets.h"
#include "engine/Wires.h"

namespace {

// The panels are wires the scene's check names at boot when unset; the fixtures that
// build only part of the scene leave some of them unset, and those are skipped.
void SetActive(engine::GameObject* obj, bool on) {
  if (obj) obj->SetActive(on);
}

}  // namespace

// Methods that only serve the panel buttons are bound apart, in BindPanelOperations.
GameManager::GameManager() {
  Bind("ItemSave", &GameManager::ItemSave);
  Bind("CountsSave", &GameManager::CountsSave);
  Bind("WorkSave", &GameManager::WorkSave);
  Bind("LockSave", &GameManager::LockSave);
  Bind("GoodsSave", &GameManager::GoodsSave);
  Bind("TimeSave", &GameManager::TimeSave);
  Bind("CompletionSave", &GameManager::CompletionSave);
  Bind("TimeArraySave", &GameManager::TimeArraySave);
  Bind("CheckInternetConnection", &GameManager::CheckInternetConnection);
  Bind("Sign", &GameManager::Sign);
  Bind("ExpandingText", &GameManager::ExpandingText);
  Bind("StartClick", &GameManager::StartClick);
  Bind("ConnectionButtonClick", &GameManager::ConnectionButtonClick);
  BindPanelOperations();
}

// The links effects, titleMusic, banner and storeLink are left out because they are optional: each
// use tests them for null first.
void GameManager::Wires(engine::WireCheck& check) const {
  check("db", db);
  check("moneyText", moneyText)("cashText", cashText)("moneyExpandText", moneyExpandText)("cashExpandText",
                                                                                          cashExpandText);
  check("warehouseSizeText", warehouseSizeText)("warehouseSizeText1", warehouseSizeText1)(
      "warehouseSizeText2", warehouseSizeText2)("warehouseSizeText3", warehouseSizeText3)(
      "warehouseSizeText4", warehouseSizeText4)("warehouseSizeText5", warehouseSizeText5);
  check("networkPanel1", networkPanel1)("networkPanel2", networkPanel2)("title", title)("main", main)(
      "warehouse", warehouse)("setting", setting)("sell", sell)("fullMessage", fullMessage)(
      "reviewMessage", reviewMessage)("warehouseShop", warehouseShop)("warehouseExpandMoney", warehouseExpandMoney)(
      "warehouseExpandCash", warehouseExpandCash)("message", message)("endMessage", endMessage)(
      "itemNotEnough", itemNotEnough)("combinationPanel", combinationPanel)("cashShop", cashShop)(
      "coinScroll", coinScroll)("itemScroll", itemScroll)("exit", exit);
}

// Start reads the bought-ads flag, the first-run flag and the list texts from db, so the load has
// to come before it.
void GameManager::Awake() {
  engine().app().targetFrameRate = 60;
  db->DataLoad();
}

void GameManager::Allocate(int catalogueSize) {
  // Both vectors have one entry more than they need, so that item ids and slot numbers from 1 up
  // index them directly. A catalogue of 10 items gives 11 stock entries and 41 slots, of which 1
  // to 40 belong to sites.
  maxId = catalogueSize;
  item.assign(static_cast<std::size_t>(maxId + 1), 0);
  sites.assign(static_cast<std::size_t>(4 * maxId + 1), SiteProgress{});
}

// The pointer leads into the vector itself, so it must not be kept across a call to Allocate,
// which may move the slots.
SiteProgress* GameManager::Site(int slot) {
  return slot >= 0 && static_cast<std::size_t>(slot) < sites.size() ? &sites[static_cast<std::size_t>(slot)] : nullptr;
}

void GameManager::Start() {
  // The banner, once, unless the ads were bought away.
  if (!isAdsBannerSet && db->package_Ads == 0 && banner) banner->ShowBannerAd();
  // The run-time arrays, sized for the catalogue.
  const ItemDatabase* catalogue = gameObject().GetComponent<ItemDatabase>();
  // This must come before RestoreState: the parsers there fill vectors of a given size, so the
  // sizes decide how much of the save is taken over.
  Allocate(catalogue ? catalogue->maxId : ItemDatabase::kMaxId);
  // A first run's values, or the stored ones.
  RestoreState();
  // The screen stays on while the game runs.
  engine().app().SetKeepAwake(true);
  // The parts of the panels this manager writes into, once.
  messageParts_.Resolve(message ? message->GetChild(0) : nullptr, "GameManager");
  // Update needs the expand buttons from these parts to switch them off at the largest size.
  shopParts_.Resolve(warehouseShop ? warehouseShop->GetChild(0) : nullptr, "GameManager");
  // The title screen over every other panel.
  SetActive(title, true);
  // The two network panels are hidden here and may be shown again by CheckInternetConnection
  // below. With the order turned round, a missing connection found at start would be hidden at
  // once.
  for (engine::GameObject* panel : {main, setting, networkPanel1, networkPanel2, warehouse, sell, fullMessage,
                                    warehouseExpandCash, message, endMessage, cashShop, exit})
    SetActive(panel, false);
  if (titleMusic) titleMusic->PlayTitle();
  // The network check, the leaderboard sign-in, and the two repeating tasks.
  CheckInternetConnection();
  // The game services are activated before the first sign-in is asked of them.
  engine().gameServices().Activate();
  Sign();
  Ranker(10);
  // The first pass runs inside this call, so the labels are filled at once. Ranker above does wait
  // first, 10 game seconds, and then polls every 5.
  Saver(0.1);
  // What the start stored is in the texts before anything else changes the slots.
  db->JoinChangedLists();
}

namespace {

// Reads the stored groups of a record list into the slots' records: an entry that is not
// six integers reads as zeros. Returns how many of the stored site entries (slots 1 to
// `lastStored`) were replaced; the slots a grown catalogue adds were never stored.
int ReadRecords(const std::vector<std::string>& groups, std::vector<SiteProgress>& slots, SiteProgress::Record field,
                int lastStored) {
  int replaced = 0;
  // Every slot indexes its own group text, so `groups` must be at least as long as `slots`;
  // RestoreState sizes both alike.
  for (std::size_t i = 0; i < slots.size(); ++i) {
    std::array<int, 6>& record = slots[i].*field;
    record = {};
    const bool stored = i > 0 && static_cast<int>(i) <= lastStored;
    // The parse stands first in the condition so that it runs for every slot. Testing `stored`
    // first would skip it for slot 0 and for the slots a grown catalogue adds, whose failures are
    // merely not counted.
    if (!DateTime::ParseRecordText(groups[i], record) && stored) ++replaced;
  }
  return replaced;
}

}  // namespace

// Counts are read only from an existing save, but the outputs and end times are read on both
// paths, since a first run has just marked them for joining from zeroed slots. The order matters
// throughout: a list marked changed before its stored text is read would be joined from empty
// slots, and the saved progress would be lost.
void GameManager::RestoreState() {
  if (db->play == 0) {
    ItemSave();
    CountsSave();
    WorkSave();
    LockSave();
    GoodsSave();
    TimeSave();
    // With the sizes equal, neither the growing nor the shrinking branch below runs on a first
    // start.
    db->maxId = maxId;
  }
  if (db->play == 1) {
    if (db->maxId > maxId)
      engine::Log::Warning(fmt::format(
          "GameManager: the save was written for {} items, this catalogue has {}; the extra entries are dropped",
          db->maxId, maxId));
    std::vector<int> counts(sites.size(), 0);
    // Ties the name used in warnings to the stored text and to the slot field it fills. The pairs
    // must agree with kSlotCounts in JoinList, or values would come back in another field after a
    // restart.
    struct IntList {
      const char* name;
      const std::string& text;
      SiteProgress::Count field;
    };
    const SaveLists::Report itemReport = SaveLists::ParseInts(db->ItemText(), item);
    if (!itemReport.ok())
      engine::Log::Warning(fmt::format("GameManager: stored list 'item': {}; the rest was read, missing values are 0",
                                       itemReport.Describe()));
    for (const IntList& list :
         {IntList{"count", db->Count(), &SiteProgress::queued},
          IntList{"fcount", db->Fcount(), &SiteProgress::finished}, IntList{"work", db->Work(), &SiteProgress::working},
          IntList{"locks", db->Locks(), &SiteProgress::built}}) {
      // One buffer serves all four lists. Clearing it each time keeps a short list from taking
      // over the tail of the list before it.
      counts.assign(sites.size(), 0);
      const SaveLists::Report r = SaveLists::ParseInts(list.text, counts);
      if (!r.ok())
        engine::Log::Warning(fmt::format("GameManager: stored list '{}': {}; the rest was read, missing values are 0",
                                         list.name, r.Describe()));
      for (std::size_t i = 0; i < sites.size(); ++i) sites[i].*list.field = counts[i];
    }
  }
  // Sized like the slots, so groups beyond the catalogue are dropped and slots without a group
  // keep an empty text.
  std::vector<std::string> outputs(sites.size()), ends(sites.size());
  const SaveLists::Report goodsReport = SaveLists::ParseGroups(db->Goods(), outputs);
  const SaveLists::Report timesReport = SaveLists::ParseGroups(db->Times(), ends);
  engine::Log::Info(db->Goods());
  engine::Log::Info(fmt::format("{}", goodsReport.parts - 1));
  if (goodsReport.droppedParts)
    engine::Log::Warning(fmt::format("GameManager: stored list 'goods': {}", goodsReport.Describe()));
  if (timesReport.droppedParts)
    engine::Log::Warning(fmt::format("GameManager: stored list 'times': {}", timesReport.Describe()));
  // The factory sites take these as six numbers each; anything else reads as zeros. The
  // slots a grown catalogue adds are not in the texts and are zeros too.
  const int storedSlots = db->play != 0 && db->maxId < maxId ? 4 * std::max(db->maxId, 0) : 4 * maxId;
  const int repairedGoods = ReadRecords(outputs, sites, &SiteProgress::outputs, storedSlots);
  const int repairedTimes = ReadRecords(ends, sites, &SiteProgress::end, storedSlots);
  if (repairedGoods)
    engine::Log::Warning(fmt::format(
        "GameManager: stored list 'goods': {} site entries were not six integers and are reset to 0,0,0,0,0,0",
        repairedGoods));
  if (repairedTimes)
    engine::Log::Warning(fmt::format(
        "GameManager: stored list 'times': {} site entries were not six integers and are reset to 0,0,0,0,0,0",
        repairedTimes));

  if (db->play != 0 && db->maxId < maxId) {
    // A negative stored size counts as none: the fill never reaches below slot 1.
    if (db->maxId < 0)
      engine::Log::Warning(
          fmt::format("GameManager: stored maxId {} is negative; every site slot is filled afresh", db->maxId));
    const int d = maxId - db->maxId;
    engine::Log::Info(fmt::format("db.maxid:{}", db->maxId));
    engine::Log::Info(fmt::format("maxid:{}", maxId));
    engine::Log::Info(fmt::format("x:{}", d));
    // With 40 stored items and a catalogue of 45 this covers slots 161 to 180. The stored slots
    // before them keep what was read.
    for (int i = storedSlots + 1; i <= 4 * maxId; ++i) {
      sites[static_cast<std::size_t>(i)].outputs = {};
      sites[static_cast<std::size_t>(i)].end = {};
      engine::Log::Info(fmt::format("{}:{}", i, SaveLists::kZeroRecord));
    }
    CompletionSave();
    TimeArraySave();
    // The stored size is raised only after the difference has been used, and from then on the next
    // start sees matching sizes.
    db->maxId = maxId;
    engine::Log::Info("추가됨");
    engine::Log::Info(db->Goods());
    engine::Log::Info(db->Times());
  } else if (db->maxId > maxId) {
    // The save is cut to the smaller catalogue: the lists joined from now on hold no entries
    // beyond it, so the next start has nothing to warn about.
    db->maxId = maxId;
  }
  // The slots' texts are joined afresh from what was read.
  CompletionSave();
  TimeArraySave();

  // The first grid of 5 by 10 has 50 cells, the same as the first warehouse size. Inventory::Start
  // builds its cells from xrow and yrow, so on a first run these must be set before it runs.
  if (db->play == 0) {
    db->xrow = 5;
    db->yrow = 10;
    db->size = 50;
    db->cash = 1;
  }
}

void GameManager::Update() {
  // The save comes first in the frame, so a change made further down in this method is written
  // with the next frame.
  db->DataSave();
  // Moving the count from 45 to 46 makes this happen once; otherwise the panel would be shown
  // again on every frame while the count stood at 45.
  if (db->allProduction == 45) {
    SetActive(reviewMessage, true);
    db->allProduction = 46;
  }
  // 250 is the last size and no step starts there, so both ways to buy are switched off.
  if (db->size == 250)
    for (ShopPart part : {ShopPart::ExpandMoney, ShopPart::ExpandCash})
      if (auto* button = shopParts_.Get<engine::Button>(part)) button->interactable = false;
  // The back key only opens the question, and only over the main screen. RealClose then quits and
  // RealCloseCancel hides the panel again.
  if (engine().input.backKeyDown && main && main->activeInHierarchy()) SetActive(exit, true);
}

// The given delay holds for the first wait only; every later run is queued with 0.1.
void GameManager::Saver(double delay) {
  SaverPass();
  // The pass shows what changed elsewhere: it need not wake a sleeping loop.
  engine().scheduler.After(
      delay, engine::Clock::Game, [this] { Saver(0.1); }, this, engine::Wake::WithOthers);
}

void GameManager::SaverPass() {
  CheckInternetConnection();
  // Every 0.1 s: labels are rewritten only when their text changes, without new strings.
  SetLabelF(moneyText, "{} ", db->money);
  SetLabelF(cashText, "{} ", db->cash);
  for (engine::Text* label : {warehouseSizeText, warehouseSizeText1, warehouseSizeText2, warehouseSizeText4})
    SetLabelF(label, "{} / {}", db->all, db->size);
  // These two labels show the capacity after one more step, such as 70 while the size is 50. The
  // addition is done in 64 bits so that a very large stored size cannot overflow.
  for (engine::Text* label : {warehouseSizeText3, warehouseSizeText5})
    SetLabelF(label, "{} / {}", db->all, static_cast<long long>(db->size) + 20);
  const engine::Color colour = db->all == db->size ? engine::Color{1, 0, 0, 1} : engine::Color{0, 0, 0, 1};
  for (engine::Text* label : {warehouseSizeText, warehouseSizeText2, warehouseSizeText4})
    if (label) label->color = colour;
  ExpandingText();
  // The total is taken after the labels are written, so they show the sum of the pass before. It
  // is added up in 64 bits and then limited to the range of int: two stocks of 2,000,000,000 are
  // stored as 2,147,483,647, not as a negative number.
  long long sum = 0;
  for (int v : item) sum += v;
  db->all = static_cast<int>(std::clamp<long long>(sum, INT_MIN, INT_MAX));
}

void GameManager::Ranker(double delay) {
  // The answer may arrive after the manager is gone, so it carries a weak life token and tests
  // that before it touches `this`.
  if (!rankerSignIn_.done)
    rankerSignIn_.done = [this, life = life_.weak()](bool success) {
      if (!life.expired() && success) AuthenticateHandler2(true);
    };
  engine().scheduler.After(
      delay, engine::Clock::Game,
      [this] {
        // Until Sign or RankButtonClick has set `login`, the poll does nothing but queue itself
        // again, so a later sign-in is picked up within one round.
        if (login) engine().gameServices().SignIn(rankerSignIn_.done);
        Ranker(5);
      },
      this, engine::Wake::WithOthers);
}

// Runs at start and with every Saver pass. It only sets the pause and never lifts it; with the
// connection there it returns without touching panels or time.
void GameManager::CheckInternetConnection() {
  if (engine().app().internetReachability() != engine::Reachability::NotReachable) return;
  SetActive(networkPanel1, true);
  SetActive(networkPanel2, true);
  engine().time.timeScale = 0;
}

// The answer comes later through the callback. Setting `login` is what lets the Ranker poll begin
// its work; a failed sign-in leaves it unset.
void GameManager::Sign() {
  engine().gameServices().SignIn([this, life = life_.weak()](bool success) {
    if (life.expired() || !success) return;
    login = true;
    AuthenticateHandler2(true);
  });
}

void GameManager::AuthenticateHandler2(bool success) {
  if (!success) return;
  // The results of the reports are dropped: the poll sends the current totals again after its next
  // successful sign-in.
  auto ignore = [](bool) {};
  engine().gameServices().ReportScore(db->score, leaderBoardId1, ignore);
  engine().gameServices().ReportScore(db->allMoney, leaderBoardId2, ignore);
  engine().gameServices().ReportScore(db->allProduction, leaderBoardId3, ignore);
}

// The amounts must stay equal to ExpandMoneyPrice and ExpandCashPrice, which do the charging. At
// size 90, k is 2 and the labels read 150 Coin and 15 Cash, as those return. For a size between
// the steps the labels keep their last text.
void GameManager::ExpandingText() {
  const int size = db->size;
  if (size >= 50 && size <= 230 && (size - 50) % 20 == 0) {
    const int k = (size - 50) / 20;
    SetLabelF(moneyExpandText, "{} Coin\nWarehouse\n+ 20", 50 * (k + 1));
    SetLabelF(cashExpandText, "{} Cash\nWarehouse\n+ 20", 5 * (k + 1));
  } else if (size == 250) {
    SetLabel(moneyExpandText, "MAX\nWarehouse\nSize");
    SetLabel(cashExpandText, "MAX\nWarehouse\nSize");
  }
}

void GameManager::StartClick() {
  SetActive(title, false);
  SetActive(main, true);
}

void GameManager::ConnectionButtonClick() {
  engine().app().Quit();
}

// Hands db this manager as the source of the text, so the join can wait until the list is needed
// and repeated marks cost only one join.
void GameManager::MarkChanged(StoredList list) {
  db->MarkChanged(list, *this, life_);
}

void GameManager::ItemSave() {
  MarkChanged(StoredList::Item);
}

// The queued and finished counts are two stored lists but are marked together, so a caller that
// changes either needs just this one call.
void GameManager::CountsSave() {
  MarkChanged(StoredList::Count);
  MarkChanged(StoredList::Fcount);
}

void GameManager::WorkSave() {
  MarkChanged(StoredList::Work);
}

void GameManager::LockSave() {
  MarkChanged(StoredList::Locks);
}

void GameManager::GoodsSave() {
  MarkChanged(StoredList::Goods);
}

void GameManager::TimeSave() {
  MarkChanged(StoredList::Times);
  engine::Log::Info("시간저장");
}

// Marks the same list as GoodsSave, so calling both still leads to a single join.
void GameManager::CompletionSave() {
  MarkChanged(StoredList::Goods);
}

void GameManager::TimeArraySave() {
  MarkChanged(StoredList::Times);
}

// Writes the text of one list from the live stock or slots. What is joined is their state at the
// time of the call, not at the time the list was marked.
void GameManager::JoinList(StoredList list, std::string& out) const {
  struct SlotCount {
    StoredList list;
    SiteProgress::Count field;
  };
  static constexpr SlotCount kSlotCounts[] = {{StoredList::Count, &SiteProgress::queued},
                                              {StoredList::Fcount, &SiteProgress::finished},
                                              {StoredList::Work, &SiteProgress::working},
                                              {StoredList::Locks, &SiteProgress::built}};
  if (list == StoredList::Item) return SaveLists::JoinIntsInto(item, out);
  if (list == StoredList::Goods) return SiteProgress::JoinRecords(sites, &SiteProgress::outputs, out);
  if (list == StoredList::Times) return SiteProgress::JoinRecords(sites, &SiteProgress::end, out);
  for (const SlotCount& c : kSlotCounts)
    if (c.list == list) SiteProgress::JoinCounts(sites, c.field, out);
}

// ---- Panels, warehouse expansion and leaderboards ----

void GameManager::BindPanelOperations() {
  Bind("SettingClick", &GameManager::SettingClick);
  Bind("UpdateButtonClick", &GameManager::UpdateButtonClick);
  Bind("WarehouseOpen", &GameManager::WarehouseOpen);
  Bind("Closes", &GameManager::Closes);
  Bind("RealClose", &GameManager::RealClose);
  Bind("RealCloseCancel", &GameManager::RealCloseCancel);
  Bind("ExpendShop", &GameManager::ExpendShop);
  Bind("ExpandMoneyReal", &GameManager::ExpandMoneyReal);
  Bind("ExpandCashReal", &GameManager::ExpandCashReal);
  Bind("ExpendingMoney", &GameManager::ExpendingMoney);
  Bind("ExpendingCash", &GameManager::ExpendingCash);
  Bind("CashShopOpen", &GameManager::CashShopOpen);
  Bind("CoinOpen", &GameManager::CoinOpen);
  Bind("ItemOpen", &GameManager::ItemOpen);
  Bind("CombinationOpen", &GameManager::CombinationOpen);
  Bind("RankButtonClick", &GameManager::RankButtonClick);
}

void GameManager::SettingClick() {
  SetActive(setting, true);
}

void GameManager::UpdateButtonClick() {
  if (storeLink) storeLink->OpenGamePage();
}

void GameManager::WarehouseOpen() {
  if (effects) effects->PlayClick();
  // The cells are refreshed before the panel is shown, so it opens with the current counts.
  if (Inventory* inventory = gameObject().GetComponent<Inventory>()) inventory->Printing();
  SetActive(warehouse, true);
}

// The order decides what one press closes when several panels are open: the expansion dialogs and
// the message come before the shops, so a dialog goes first and the shop behind it stays. The
// title, main, sell, review, exit and network panels are not in the list, so Closes leaves them
// alone.
std::vector<engine::GameObject*> GameManager::ClosesOrder() const {
  return {warehouse,     setting,          fullMessage,   warehouseExpandCash, warehouseExpandMoney, message, cashShop,
          warehouseShop, combinationPanel, itemNotEnough, endMessage};
}

void GameManager::Closes() {
  for (engine::GameObject* panel : ClosesOrder()) {
    if (!panel || !panel->activeSelf()) continue;
    if (panel == warehouse && effects) effects->PlayClick();
    panel->SetActive(false);
    return;
  }
}

void GameManager::RealClose() {
  engine().app().Quit();
}

void GameManager::RealCloseCancel() {
  SetActive(exit, false);
}

void GameManager::ExpendShop() {
  SetActive(warehouse, false);
  SetActive(fullMessage, false);
  SetActive(warehouseShop, true);
}

// Only opens the dialog; the coins are taken in ExpendingMoney.
void GameManager::ExpandMoneyReal() {
  SetActive(warehouseExpandMoney, true);
}

void GameManager::ExpandCashReal() {
  SetActive(warehouseExpandCash, true);
}

// Each step of 20 costs 50 more than the last: 50 at size 50, 100 at 70 and 500 at 230. Expand
// reads the 0 for any other size as nothing to sell.
int GameManager::ExpandMoneyPrice(int size) {
  if (size < 50 || size > 230 || (size - 50) % 20 != 0) return 0;
  return 50 * ((size - 50) / 20 + 1);
}

int GameManager::ExpandCashPrice(int size) {
  return ExpandMoneyPrice(size) / 10;
}

// `currency` refers to the money or cash field in db, so the payment and the new size both reach
// the next save. With 150 coins at size 70 the price is 100, which leaves 50 coins and a size of
// 90.
void GameManager::Expand(int& currency, int price, engine::GameObject* dialog, const char* shortage) {
  // The test for a positive price is needed because a price of 0 would pass the comparison with
  // any balance and give the space away.
  if (price > 0 && currency >= price) {
    currency -= price;
    db->size += 20;
    SetActive(dialog, false);
    return;
  }
  SetActive(dialog, false);
  // At the largest size the price is 0 as well, so this case is told apart here and the player is
  // not told that money is short.
  if (db->size == 250) {
    engine::Log::Info("최대치입니다");
    return;
  }
  ShowMessage(shortage);
}

void GameManager::ExpendingMoney() {
  Expand(db->money, ExpandMoneyPrice(db->size), warehouseExpandMoney, "You don't have enough Coin");
}

void GameManager::ExpendingCash() {
  Expand(db->cash, ExpandCashPrice(db->size), warehouseExpandCash, "You don't have enough Cash");
}

// The parts were resolved in Start from the first child of the message panel.
void GameManager::ShowMessage(const char* text) {
  ShowMessagePanel(message, messageParts_, text);
}

// The shop opens with neither list shown; CoinOpen and ItemOpen then show one and hide the other.
void GameManager::CashShopOpen() {
  SetActive(cashShop, true);
  SetActive(coinScroll, false);
  SetActive(itemScroll, false);
}

void GameManager::CoinOpen() {
  SetActive(coinScroll, true);
  SetActive(itemScroll, false);
}

void GameManager::ItemOpen() {
  SetActive(itemScroll, true);
  SetActive(coinScroll, false);
}

void GameManager::CombinationOpen() {
  SetActive(combinationPanel, true);
}

// Sends the scores and opens the boards only once the sign-in has succeeded. It also sets `login`,
// so a player who failed to sign in at start joins the Ranker poll from here.
void GameManager::RankButtonClick() {
  engine().gameServices().SignIn([this, life = life_.weak()](bool success) {
    if (life.expired() || !success) return;
    login = true;
    AuthenticateHandler();
  });
}

void GameManager::AuthenticateHandler() {
  // The scores are handed over before the boards are asked for.
  AuthenticateHandler2(true);
  engine().gameServices().ShowBoards();
}
