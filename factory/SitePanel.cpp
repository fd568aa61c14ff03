/*
 * Writes one site's state into the build offer and the production panel, which the sites share.
 * Filling a panel replaces texts, pictures and button listeners, since those of the site shown
 * before may still be there. FillProduction also stores the widgets it finds in the site's own
 * fields, and Refresh draws through those pointers each frame, so the fill has to come first.
 * Refresh mostly reads, but its finishLine step also raises output flags in the site's progress
 * slot and asks the game manager for a save.
 */
#include "factory/SitePanel.h"

#include <fmt/format.h>

#include "core/GameManager.h"
#include "core/JobTimes.h"
#include "core/TimeManager.h"
#include "engine/Engine.h"
#include "engine/Widgets.h"
#include "factory/FactorySite.h"
#include "factory/SiteWidgets.h"

using engine::GameObject;
using namespace site_widgets;

void SitePanel::FillOffer(GameObject* unlockPanel) {
  FactorySite& s = site_;
  // The offer's parts were resolved on `unlock`; another panel is looked up now.
  PanelParts<OfferPart> other;
  if (unlockPanel != s.unlock) other.Resolve(unlockPanel->GetChild(0), s.row_.className);
  // `box` may refer to `other` until the method ends, which is why `other` is declared outside the
  // branch.
  const PanelParts<OfferPart>& box = unlockPanel == s.unlock ? s.offer_ : other;
  SetSprite(box[OfferPart::Image], s.unlockImg);
  SetText(box[OfferPart::Title], fmt::format("Build a new {}", s.title));

  GameObject* icon1 = box[OfferPart::CostIcon1];
  GameObject* icon2 = box[OfferPart::CostIcon2];
  GameObject* icon3 = box[OfferPart::CostIcon3];
  GameObject* text1 = box[OfferPart::CostCount1];
  GameObject* text2 = box[OfferPart::CostCount2];
  GameObject* text3 = box[OfferPart::CostCount3];
  // Costs are packed to the left and coins come last, so the coin icon moves with the number of
  // materials. With 4 units of material 1, none of material 2 and 500 coins, the second branch
  // shows "4" and "500", hides icon 3 and blanks its text.
  if (s.buildCount1 != 0 && s.buildCount2 != 0) {
    Show(icon1, true), SetSprite(icon1, s.bItemImg1), SetSize(icon1, 65, 65);
    Show(icon2, true), SetSprite(icon2, s.bItemImg2), SetSize(icon2, 65, 65);
    Show(icon3, true), SetSprite(icon3, s.coin), SetSize(icon3, 45, 45);
    SetText(text1, fmt::format("{}", s.buildCount1));
    SetText(text2, fmt::format("{}", s.buildCount2));
    SetText(text3, fmt::format("{}", s.buildCoins));
  } else if (s.buildCount1 != 0) {
    Show(icon1, true), SetSprite(icon1, s.bItemImg1), SetSize(icon1, 65, 65);
    Show(icon2, true), SetSprite(icon2, s.coin), SetSize(icon2, 45, 45);
    Show(icon3, false);
    SetText(text1, fmt::format("{}", s.buildCount1));
    SetText(text2, fmt::format("{}", s.buildCoins));
    SetText(text3, "");
  } else {
    Show(icon1, true), SetSprite(icon1, s.coin), SetSize(icon1, 45, 45);
    Show(icon2, false);
    Show(icon3, false);
    SetText(text1, fmt::format("{}", s.buildCoins));
    SetText(text2, "");
    SetText(text3, "");
  }
  // Clearing before adding keeps one click from also running the listener of a site that filled
  // this offer earlier.
  if (auto* buildButton = ClearButton(box[OfferPart::Build])) buildButton->AddListener(s, "Make");
  for (GameObject* o : {unlockPanel, box[OfferPart::Cancel]})
    if (auto* button = ClearButton(o)) button->AddListener(s, "Close");
}

void SitePanel::FillProduction() {
  FactorySite& s = site_;
  const PanelParts<ProductionPart>& box = s.panel_;
  s.timetext = box.Get<engine::Text>(ProductionPart::TimeText);
  GameObject* skipButton = box[ProductionPart::TimeSkip];
  // The skip price is written on the skip button's first child; without a button the pointer
  // becomes null.
  s.cashText = Get<engine::Text>(skipButton ? skipButton->GetChild(0) : nullptr);
  s.slider = box.Get<engine::Slider>(ProductionPart::Bar);
  GameObject* queue = box[ProductionPart::Queue];
  GameObject* output = box[ProductionPart::Output];
  // Must run before the output buttons are wired below, which go through lineF. The lines are
  // consecutive children starting at kFirstLine.
  for (std::size_t k = 0; k < 6; ++k) {
    s.line[k] = queue ? queue->GetChild(kFirstLine + k) : nullptr;
    s.lineF[k] = output ? output->GetChild(kFirstLine + k) : nullptr;
  }
  SetText(box[ProductionPart::Title], s.title);
  SetSprite(box[ProductionPart::Make], s.unlockImg);
  SetSprite(box[ProductionPart::NeedIcon1], s.nItemImg1);
  SetSprite(box[ProductionPart::NeedIcon2], s.nItemImg2);
  SetSprite(box[ProductionPart::NeedIcon3], s.nItemImg3);
  // A recipe may use fewer than three ingredients. A count of 0 hides the icon and blanks the
  // text, or the previous site's "X2" would stay visible.
  if (s.need1Count != 0) {
    Show(box[ProductionPart::NeedIcon1], true);
    Show(box[ProductionPart::NeedsLabel], true);
    SetText(box[ProductionPart::NeedCount1], fmt::format("X{}", s.need1Count));
  } else {
    Show(box[ProductionPart::NeedIcon1], false);
    Show(box[ProductionPart::NeedsLabel], false);
    SetText(box[ProductionPart::NeedCount1], "");
  }
  Show(box[ProductionPart::NeedIcon2], s.need2Count != 0);
  SetText(box[ProductionPart::NeedCount2], s.need2Count != 0 ? fmt::format("X{}", s.need2Count) : std::string());
  Show(box[ProductionPart::NeedIcon3], s.need3Count != 0);
  SetText(box[ProductionPart::NeedCount3], s.need3Count != 0 ? fmt::format("X{}", s.need3Count) : std::string());
  // Each ingredient's name under its icon and count.
  auto nameOf = [&s](int id) {
    // The id is an index into the item list. The sign is tested before the cast, as a negative id
    // would turn into a huge index; an id outside the list gives an empty name, which also wipes
    // an old one.
    return s.itemdb && id >= 0 && static_cast<std::size_t>(id) < s.itemdb->size()
               ? (*s.itemdb)[static_cast<std::size_t>(id)].itemName
               : std::string();
  };
  const std::pair<ProductionPart, int> needs[3] = {{ProductionPart::NeedIcon1, s.nItem1},
                                                   {ProductionPart::NeedIcon2, s.nItem2},
                                                   {ProductionPart::NeedIcon3, s.nItem3}};
  for (const auto& [icon, id] : needs)
    if (GameObject* o = box[icon]; o && o->childCount() > 0) SetText(o->GetChild(0), nameOf(id));

  // The panel is shared by every site: take over all ten of its buttons.
  engine::Button* panel = ClearButton(s.factory);
  // All listeners are removed before the first one is added, so no later clear can drop a listener
  // this site has just set.
  engine::Button* close = ClearButton(box[ProductionPart::Close]);
  std::array<engine::Button*, 6> outputs{};
  for (std::size_t k = 0; k < 6; ++k) outputs[k] = ClearButton(s.lineF[k]);
  engine::Button* make = ClearButton(box[ProductionPart::Make]);
  engine::Button* skip = ClearButton(skipButton);
  if (panel) panel->AddListener(s, "Close");
  if (close) close->AddListener(s, "Close");
  // Six buttons share one handler; the line's own object goes along as the argument, so that
  // Collect is told which was pressed.
  for (std::size_t k = 0; k < 6; ++k)
    if (outputs[k]) outputs[k]->AddListener(s, "Collect", engine::CallArg{s.lineF[k], {}});
  if (make) make->AddListener(s, "Item");
  if (skip) skip->AddListener(s, "TimeSkip");
}

void SitePanel::Refresh() {
  FactorySite& s = site_;
  const SiteProgress& p = s.Progress();
  lines(p.queued, s.line, s.unlockImg);
  finishLine(p.finished, s.lineF, s.unlockImg);
  JobTimes::ShowRemaining(s.slider, s.timeValue, s.remaining);
  JobTimes::TimeTexts1(p.working, s.remaining, s.timetext);
  JobTimes::CashText(s.cashText, s.remaining);
}

void SitePanel::lines(int count, const std::array<GameObject*, 6>& queueLines, const engine::Sprite* sprite) {
  if (count < 0 || count > 6) return;
  for (int k = 0; k < 6; ++k)
    SetSprite(queueLines[static_cast<std::size_t>(k)], k < count ? sprite : site_.emptyQueueLine);
}

void SitePanel::finishLine(int count, const std::array<GameObject*, 6>& outputLines, const engine::Sprite* sprite) {
  FactorySite& s = site_;
  // A reference into the progress slot, so raising a flag below changes the site's state and not
  // just the picture.
  std::array<int, 6>& goods = s.Progress().outputs;
  int raised = 0;
  for (int g : goods) raised += g;
  // Each call raises at most one flag, and the per-frame calls catch up with the rest. With 3
  // finished and flags 1,0,0,1,0,0 the sum is 2, so the second flag goes up; the next call finds 3
  // and changes nothing. Flags are not lowered here, and when all six are up a larger count has no
  // effect.
  if (raised < count) {
    for (int& g : goods)
      if (g == 0) {
        // The save is requested only when a flag changes, not on each frame the panel is open.
        g = 1;
        // The stored flags follow when the save is next written.
        if (s.gm) s.gm->CompletionSave();
        break;
      }
  }
  for (std::size_t k = 0; k < 6; ++k) SetSprite(outputLines[k], goods[k] == 0 ? s.emptyOutputLine : sprite);
}
