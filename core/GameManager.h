#pragma once

#include <functional>
#include <string>
#include <vector>

#include "core/Database.h"
#include "core/LifeToken.h"
#include "core/PanelParts.h"
#include "core/SiteProgress.h"
#include "engine/Component.h"

namespace engine {
class GameObject;
class Text;
}  // namespace engine
class BannerAd;
class EffectSounds;
class StoreLink;
class TitleMusic;

// The central component: owns the stock and every site slot's progress, restores them at
// start, writes the whole save every frame and runs the save and leaderboard tasks.
// The stored list texts are joined from the stock and the slots.
class GameManager : public engine::ComponentOf<GameManager>, public StoredListSource {
 public:
  static constexpr const char* kType = "GameManager";

  GameManager();

  std::string leaderBoardId1, leaderBoardId2, leaderBoardId3;
  bool isAdsBannerSet = false;

  // Wires the scene's builder sets (see Wires()): the save store, the labels and the panels.
  Database* db = nullptr;

  engine::Text* moneyText = nullptr;
  engine::Text* cashText = nullptr;
  engine::Text* warehouseSizeText = nullptr;
  engine::Text* warehouseSizeText1 = nullptr;
  engine::Text* warehouseSizeText2 = nullptr;
  engine::Text* warehouseSizeText3 = nullptr;
  engine::Text* warehouseSizeText4 = nullptr;
  engine::Text* warehouseSizeText5 = nullptr;
  engine::Text* moneyExpandText = nullptr;
  engine::Text* cashExpandText = nullptr;

  engine::GameObject* networkPanel1 = nullptr;
  engine::GameObject* networkPanel2 = nullptr;
  engine::GameObject* title = nullptr;
  engine::GameObject* main = nullptr;
  engine::GameObject* warehouse = nullptr;
  engine::GameObject* setting = nullptr;
  engine::GameObject* sell = nullptr;
  engine::GameObject* fullMessage = nullptr;
  engine::GameObject* reviewMessage = nullptr;
  engine::GameObject* warehouseShop = nullptr;
  engine::GameObject* warehouseExpandMoney = nullptr;
  engine::GameObject* warehouseExpandCash = nullptr;
  engine::GameObject* message = nullptr;
  engine::GameObject* endMessage = nullptr;
  engine::GameObject* itemNotEnough = nullptr;
  engine::GameObject* combinationPanel = nullptr;
  engine::GameObject* cashShop = nullptr;
  engine::GameObject* coinScroll = nullptr;
  engine::GameObject* itemScroll = nullptr;
  engine::GameObject* exit = nullptr;
  // What the rules ask of the layers above, wired by the scene. Optional: a scene built
  // without the sites has no sounds, one without the device layer no banner or store link.
  EffectSounds* effects = nullptr;
  TitleMusic* titleMusic = nullptr;
  BannerAd* banner = nullptr;
  StoreLink* storeLink = nullptr;

  std::vector<int> item;  // the stock, by item id
  // Slot 4 * row + column of a site's row; slot 0 is no site's.
  std::vector<SiteProgress> sites;
  int maxId = 0;
  bool login = false;

  void Wires(engine::WireCheck& check) const override;
  void Awake() override;
  void Start() override;
  void Update() override;

  // Sizes the stock and the site slots for `catalogueSize` items, all zero.
  void Allocate(int catalogueSize);
  // The slot's progress; nullptr outside the slots.
  SiteProgress* Site(int slot);
  // The state at the start: the first run's lists or the parsed save, padded where the
  // catalogue has grown since it was written, and the first run's values. Logs one warning per bad list.
  void RestoreState();

  // One pass of the save task, then a wait of `delay` game seconds and a fresh task.
  void Saver(double delay);
  void SaverPass();
  void Ranker(double delay);
  void CheckInternetConnection();
  void Sign();
  void AuthenticateHandler2(bool success);
  void ExpandingText();
  void StartClick();
  void ConnectionButtonClick();

  // Each marks its stored lists changed: they are joined from the stock and the slots once
  // when the save is next read or written, however many jobs finished in between.
  void ItemSave();
  void CountsSave();
  void WorkSave();
  void LockSave();
  void GoodsSave();
  void TimeSave();
  void CompletionSave();
  void TimeArraySave();

  void JoinList(StoredList list, std::string& out) const override;

 private:
  LifeToken life_;
  // The leaderboard poll's sign-in answer, made at its first use: handing the same one to
  // the game services every 5 s allocates nothing. A copy of the manager makes its own.
  struct SignInAnswer {
    std::function<void(bool)> done;
    SignInAnswer() = default;
    SignInAnswer(const SignInAnswer&) {}
    SignInAnswer& operator=(const SignInAnswer&) { return *this; }
  } rankerSignIn_;
  void MarkChanged(StoredList list);

  // ---- Panels, warehouse expansion and leaderboards (buttons of the scene) ----
 public:
  void SettingClick();
  void UpdateButtonClick();
  void WarehouseOpen();
  // Hides the first shown panel of kClosesOrder, one per press.
  void Closes();
  void RealClose();
  void RealCloseCancel();
  void ExpendShop();
  void ExpandMoneyReal();
  void ExpandCashReal();
  void ExpendingMoney();
  void ExpendingCash();
  void CashShopOpen();
  void CoinOpen();
  void ItemOpen();
  void CombinationOpen();
  void RankButtonClick();
  void AuthenticateHandler();

  // The coin and cash price of one step up from `size`; 0 when no step starts there.
  static int ExpandMoneyPrice(int size);
  static int ExpandCashPrice(int size);
  // The pop-up panels in the order Closes looks at them.
  std::vector<engine::GameObject*> ClosesOrder() const;

 private:
  void BindPanelOperations();
  // Shared by the two confirmed expansions.
  void Expand(int& currency, int price, engine::GameObject* dialog, const char* shortage);
  void ShowMessage(const char* text);

  // Resolved at start.
  PanelParts<MessagePart> messageParts_;
  PanelParts<ShopPart> shopParts_;
};
