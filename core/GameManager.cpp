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

namespace {

void SetActive(engine::GameObject* obj, bool on) {
  if (obj) obj->SetActive(on);
}

}  // namespace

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

void GameManager::Awake() {
  engine().app().targetFrameRate = 60;
  if (!db) db = gameObject().GetComponent<Database>();
  if (db) db->DataLoad();
}

void GameManager::Allocate(int catalogueSize) {
  maxId = catalogueSize;
  const std::size_t slots = static_cast<std::size_t>(4 * maxId + 1);
  item.assign(static_cast<std::size_t>(maxId + 1), 0);
  count.assign(slots, 0);
  fcount.assign(slots, 0);
  work.assign(slots, 0);
  locks.assign(slots, 0);
  goods.assign(static_cast<std::size_t>(24 * maxId + 6), 0);
  times.assign(static_cast<std::size_t>(24 * maxId + 6), 0);
  completion.assign(slots, std::string());
  timeArray.assign(slots, std::string());
}

void GameManager::Start() {
  // The banner, once, unless the ads were bought away.
  if (!isAdsBannerSet && db && db->package_Ads == 0 && banner) banner->ShowBannerAd();
  // The run-time arrays, sized for the catalogue.
  const ItemDatabase* catalogue = gameObject().GetComponent<ItemDatabase>();
  Allocate(catalogue ? catalogue->maxId : ItemDatabase::kMaxId);
  // A first run's values, or the stored ones.
  RestoreState();
  // The screen stays on while the game runs.
  engine().app().SetKeepAwake(true);
  // The parts of the panels this manager writes into, once.
  messageParts_.Resolve(message ? message->GetChild(0) : nullptr, "GameManager");
  shopParts_.Resolve(warehouseShop ? warehouseShop->GetChild(0) : nullptr, "GameManager");
  // The title screen over every other panel.
  SetActive(title, true);
  for (engine::GameObject* panel : {main, setting, networkPanel1, networkPanel2, warehouse, sell, fullMessage,
                                    warehouseExpandCash, message, endMessage, cashShop, exit})
    SetActive(panel, false);
  if (titleMusic) titleMusic->PlayTitle();
  // The network check, the leaderboard sign-in, and the two repeating tasks.
  CheckInternetConnection();
  engine().gameServices().Activate();
  Sign();
  Ranker(10);
  Saver(0.1);
  // What the start stored is in the texts before anything else changes the arrays.
  if (db) db->JoinChangedLists();
}

void GameManager::RestoreState() {
  if (!db) return;
  if (db->play == 0) {
    ItemSave();
    CountsSave();
    WorkSave();
    LockSave();
    GoodsSave();
    TimeSave();
    db->maxId = maxId;
  }
  if (db->play == 1) {
    if (db->maxId > maxId)
      engine::Log::Warning(fmt::format(
          "GameManager: the save was written for {} items, this catalogue has {}; the extra entries are dropped",
          db->maxId, maxId));
    struct IntList {
      const char* name;
      const std::string& text;
      std::vector<int>& values;
    };
    for (const IntList& list : {IntList{"item", db->ItemText(), item}, IntList{"count", db->Count(), count},
                                IntList{"fcount", db->Fcount(), fcount}, IntList{"work", db->Work(), work},
                                IntList{"locks", db->Locks(), locks}}) {
      const SaveLists::Report r = SaveLists::ParseInts(list.text, list.values);
      if (!r.ok())
        engine::Log::Warning(fmt::format("GameManager: stored list '{}': {}; the rest was read, missing values are 0",
                                         list.name, r.Describe()));
    }
  }
  const SaveLists::Report goodsReport = SaveLists::ParseGroups(db->Goods(), completion);
  const SaveLists::Report timesReport = SaveLists::ParseGroups(db->Times(), timeArray);
  engine::Log::Info(db->Goods());
  engine::Log::Info(fmt::format("{}", goodsReport.parts - 1));
  if (goodsReport.droppedParts)
    engine::Log::Warning(fmt::format("GameManager: stored list 'goods': {}", goodsReport.Describe()));
  if (timesReport.droppedParts)
    engine::Log::Warning(fmt::format("GameManager: stored list 'times': {}", timesReport.Describe()));

  if (db->play != 0 && db->maxId < maxId) {
    // A negative stored size counts as none: the fill never reaches below slot 1.
    if (db->maxId < 0)
      engine::Log::Warning(
          fmt::format("GameManager: stored maxId {} is negative; every site slot is filled afresh", db->maxId));
    const int stored = std::max(db->maxId, 0);
    const int d = maxId - db->maxId;
    engine::Log::Info(fmt::format("db.maxid:{}", db->maxId));
    engine::Log::Info(fmt::format("maxid:{}", maxId));
    engine::Log::Info(fmt::format("x:{}", d));
    for (int i = 4 * stored + 1; i <= 4 * maxId; ++i) {
      completion[i] = SaveLists::kZeroRecord;
      timeArray[i] = SaveLists::kZeroRecord;
      engine::Log::Info(fmt::format("{}:{}", i, completion[i]));
    }
    CompletionSave();
    TimeArraySave();
    db->maxId = maxId;
    engine::Log::Info("추가됨");
    engine::Log::Info(db->Goods());
    engine::Log::Info(db->Times());
  } else if (db->maxId > maxId) {
    db->maxId = maxId;
  }

  // The factory sites split these texts into six numbers; anything else would leave
  // them without a sound state.
  const int repairedGoods = SaveLists::RepairRecords(completion, 1, 4 * maxId);
  const int repairedTimes = SaveLists::RepairRecords(timeArray, 1, 4 * maxId);
  if (repairedGoods)
    engine::Log::Warning(fmt::format(
        "GameManager: stored list 'goods': {} site entries were not six integers and are reset to 0,0,0,0,0,0",
        repairedGoods));
  if (repairedTimes)
    engine::Log::Warning(fmt::format(
        "GameManager: stored list 'times': {} site entries were not six integers and are reset to 0,0,0,0,0,0",
        repairedTimes));

  if (db->play == 0) {
    db->xrow = 5;
    db->yrow = 10;
    db->size = 50;
    db->cash = 1;
  }
}

void GameManager::Update() {
  if (!db) return;
  db->DataSave();
  if (db->allProduction == 45) {
    SetActive(reviewMessage, true);
    db->allProduction = 46;
  }
  if (db->size == 250)
    for (ShopPart part : {ShopPart::ExpandMoney, ShopPart::ExpandCash})
      if (auto* button = shopParts_.Get<engine::Button>(part)) button->interactable = false;
  if (engine().input.backKeyDown && main && main->activeInHierarchy()) SetActive(exit, true);
}

void GameManager::Saver(double delay) {
  SaverPass();
  // The pass shows what changed elsewhere: it need not wake a sleeping loop.
  engine().scheduler.After(
      delay, engine::Clock::Game, [this] { Saver(0.1); }, this, engine::Wake::WithOthers);
}

void GameManager::SaverPass() {
  CompletionSave();
  TimeArraySave();
  CheckInternetConnection();
  if (!db) return;
  // Every 0.1 s: labels are rewritten only when their text changes, without new strings.
  SetLabelF(moneyText, "{} ", db->money);
  SetLabelF(cashText, "{} ", db->cash);
  for (engine::Text* label : {warehouseSizeText, warehouseSizeText1, warehouseSizeText2, warehouseSizeText4})
    SetLabelF(label, "{} / {}", db->all, db->size);
  for (engine::Text* label : {warehouseSizeText3, warehouseSizeText5})
    SetLabelF(label, "{} / {}", db->all, static_cast<long long>(db->size) + 20);
  const engine::Color colour = db->all == db->size ? engine::Color{1, 0, 0, 1} : engine::Color{0, 0, 0, 1};
  for (engine::Text* label : {warehouseSizeText, warehouseSizeText2, warehouseSizeText4})
    if (label) label->color = colour;
  ExpandingText();
  long long sum = 0;
  for (int v : item) sum += v;
  db->all = static_cast<int>(std::clamp<long long>(sum, INT_MIN, INT_MAX));
}

void GameManager::Ranker(double delay) {
  if (!rankerSignIn_.done)
    rankerSignIn_.done = [this, life = life_.weak()](bool success) {
      if (!life.expired() && success) AuthenticateHandler2(true);
    };
  engine().scheduler.After(
      delay, engine::Clock::Game,
      [this] {
        if (login) engine().gameServices().SignIn(rankerSignIn_.done);
        Ranker(5);
      },
      this, engine::Wake::WithOthers);
}

void GameManager::CheckInternetConnection() {
  if (engine().app().internetReachability() != engine::Reachability::NotReachable) return;
  SetActive(networkPanel1, true);
  SetActive(networkPanel2, true);
  engine().time.timeScale = 0;
}

void GameManager::Sign() {
  engine().gameServices().SignIn([this, life = life_.weak()](bool success) {
    if (life.expired() || !success) return;
    login = true;
    AuthenticateHandler2(true);
  });
}

void GameManager::AuthenticateHandler2(bool success) {
  if (!success || !db) return;
  auto ignore = [](bool) {};
  engine().gameServices().ReportScore(db->score, leaderBoardId1, ignore);
  engine().gameServices().ReportScore(db->allMoney, leaderBoardId2, ignore);
  engine().gameServices().ReportScore(db->allProduction, leaderBoardId3, ignore);
}

void GameManager::ExpandingText() {
  if (!db) return;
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

// Each list is joined into one kept buffer, which the stored text copies into its own room.
const std::string& GameManager::JoinedInts(const std::vector<int>& values) {
  SaveLists::JoinIntsInto(values, joined_);
  return joined_;
}

const std::string& GameManager::JoinedRunsOfSix(const std::vector<int>& values) {
  SaveLists::JoinRunsOfSixInto(values, joined_);
  return joined_;
}

void GameManager::ItemSave() {
  if (db) db->ItemText(JoinedInts(item));
}

void GameManager::CountsSave() {
  if (!db) return;
  db->MarkChanged(StoredList::Count, *this, life_);
  db->MarkChanged(StoredList::Fcount, *this, life_);
}

void GameManager::WorkSave() {
  if (db) db->MarkChanged(StoredList::Work, *this, life_);
}

void GameManager::LockSave() {
  if (db) db->Locks(JoinedInts(locks));
}

void GameManager::GoodsSave() {
  if (db) db->Goods(JoinedRunsOfSix(goods));
}

void GameManager::TimeSave() {
  if (db) db->Times(JoinedRunsOfSix(times));
  engine::Log::Info("시간저장");
}

void GameManager::CompletionSave() {
  if (!db) return;
  SaveLists::JoinGroupsInto(completion, joined_);
  if (db->Goods() != joined_) db->Goods(joined_);
}

void GameManager::TimeArraySave() {
  if (db) db->MarkChanged(StoredList::Times, *this, life_);
}

// The lists marked changed; the others are stored at once by their saves.
void GameManager::JoinList(StoredList list, std::string& out) const {
  const std::vector<int>* ints = list == StoredList::Count    ? &count
                                 : list == StoredList::Fcount ? &fcount
                                 : list == StoredList::Work   ? &work
                                                              : nullptr;
  if (ints)
    SaveLists::JoinIntsInto(*ints, out);
  else if (list == StoredList::Times)
    SaveLists::JoinGroupsInto(timeArray, out);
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
  if (Inventory* inventory = gameObject().GetComponent<Inventory>()) inventory->Printing();
  SetActive(warehouse, true);
}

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

void GameManager::ExpandMoneyReal() {
  SetActive(warehouseExpandMoney, true);
}

void GameManager::ExpandCashReal() {
  SetActive(warehouseExpandCash, true);
}

int GameManager::ExpandMoneyPrice(int size) {
  if (size < 50 || size > 230 || (size - 50) % 20 != 0) return 0;
  return 50 * ((size - 50) / 20 + 1);
}

int GameManager::ExpandCashPrice(int size) {
  return ExpandMoneyPrice(size) / 10;
}

void GameManager::Expand(int& currency, int price, engine::GameObject* dialog, const char* shortage) {
  if (price > 0 && currency >= price) {
    currency -= price;
    db->size += 20;
    SetActive(dialog, false);
    return;
  }
  SetActive(dialog, false);
  if (db->size == 250) {
    engine::Log::Info("최대치입니다");
    return;
  }
  ShowMessage(shortage);
}

void GameManager::ExpendingMoney() {
  if (db) Expand(db->money, ExpandMoneyPrice(db->size), warehouseExpandMoney, "You don't have enough Coin");
}

void GameManager::ExpendingCash() {
  if (db) Expand(db->cash, ExpandCashPrice(db->size), warehouseExpandCash, "You don't have enough Cash");
}

void GameManager::ShowMessage(const char* text) {
  ShowMessagePanel(message, messageParts_, text);
}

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

void GameManager::RankButtonClick() {
  engine().gameServices().SignIn([this, life = life_.weak()](bool success) {
    if (life.expired() || !success) return;
    login = true;
    AuthenticateHandler();
  });
}

void GameManager::AuthenticateHandler() {
  AuthenticateHandler2(true);
  engine().gameServices().ShowBoards();
}
