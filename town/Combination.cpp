/*
 * Fills one reusable recipe card from the item catalogue. Click extracts an id from the pressed
 * button's name and hands it to Sample, which copies the record into the component's fields, loads
 * the sprites and then writes the card's children. Children are reached through Part, whose null
 * result the small helpers accept, so an incomplete card loses only the pieces it lacks.
 */
#include "town/Combination.h"

#include <fmt/format.h>

#include "core/DateTime.h"
#include "core/ItemDatabase.h"
#include "core/TextParts.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Widgets.h"
#include "engine/Wires.h"

namespace {

// A null object or one without a Text is skipped silently, which lets callers pass Part's result
// unchecked.
void SetText(engine::GameObject* o, std::string text) {
  if (auto* t = o ? o->GetComponent<engine::Text>() : nullptr) t->text = std::move(text);
}

void SetSprite(engine::GameObject* o, const engine::Sprite* sprite) {
  if (auto* image = o ? o->GetComponent<engine::Image>() : nullptr) image->sprite = sprite;
}

void SetActive(engine::GameObject* o, bool on) {
  if (o) o->SetActive(on);
}

// The pieces of `text` split at every `sep`, as the name reading keeps them.
void Split(std::string_view text, char sep, std::vector<std::string>& out) {
  // The output vector is reused between clicks, so earlier pieces must go first.
  out.clear();
  ForEachPart(text, std::string_view(&sep, 1), [&](std::string_view part) { out.emplace_back(part); });
}

}  // namespace

Combination::Combination() {
  Bind("Click", &Combination::Click);
  Bind("Sample", &Combination::Sample);
  Bind("Close", &Combination::Close);
}

void Combination::Start() {
  const engine::GameObject* content = combinationPanel1->GetChild(0);
  // This only warns; Sample still runs on a short card.
  if (!content || content->childCount() < kCardParts)
    engine::Log::Warning(fmt::format("recipe card: the card has {} of its {} parts; the missing ones stay blank",
                                     content ? content->childCount() : 0, static_cast<std::size_t>(kCardParts)));
}

void Combination::Wires(engine::WireCheck& check) const {
  check("itemdb", itemdb)("combinationPanel1", combinationPanel1);
}

void Combination::Click(engine::GameObject* target) {
  if (!target) return;
  const std::string& name = target->name;
  Split(name, '(', nameParts);
  // A name without '(' yields a single piece and is ignored, leaving the card and makeitem as they
  // were.
  if (nameParts.size() < 2) return;
  Split(nameParts[1], ')', idParts);
  int id = 0;
  // Text that is no number, as in "Recipe(x)", also ends here, before makeitem changes.
  if (!DateTime::ParseInt(idParts[0], id)) return;
  makeitem = id;
  Sample(makeitem);
}

engine::GameObject* Combination::Part(CardPart part) const {
  engine::GameObject* content = combinationPanel1->GetChild(0);
  return content ? content->GetChild(part) : nullptr;
}

void Combination::Sample(int id) {
  // The id is stored and the panel shown before the range check, so an id outside the catalogue
  // still opens the card with its previous contents.
  makeitem = id;
  combinationPanel1->SetActive(true);
  // Only ids of the catalogue are looked up; the card keeps what it showed.
  if (id < 0 || static_cast<std::size_t>(id) >= itemdb->size()) return;
  const Item& record = (*itemdb)[static_cast<std::size_t>(id)];
  // Each value goes to both the item copy and the component's own field; the rest of the method
  // reads the latter.
  item.itemName = itemName = record.itemName;
  item.timeValue = timeValue = record.timeValue;
  item.itemNeed1 = nItem1 = record.itemNeed1;
  item.itemNeed2 = nItem2 = record.itemNeed2;
  item.itemNeed3 = nItem3 = record.itemNeed3;
  item.need1Count = nItem1Count = record.need1Count;
  item.need2Count = nItem2Count = record.need2Count;
  item.need3Count = nItem3Count = record.need3Count;

  const engine::Resources& res = engine().resources;
  unlockImg = res.LoadSprite(fmt::format("ItemIcons/{}", id));
  nItemImg1 = res.LoadSprite(fmt::format("ItemIcons/{}", nItem1));
  nItemImg2 = res.LoadSprite(fmt::format("ItemIcons/{}", nItem2));
  nItemImg3 = res.LoadSprite(fmt::format("ItemIcons/{}", nItem3));

  SetSprite(Part(kCardIcon), unlockImg);
  SetText(Part(kCardName), itemName);
  // The card may still show another recipe, so the ingredient slots and label are hidden first and
  // only those needed come back.
  for (CardPart p : {kCardIngredient1, kCardIngredient2, kCardIngredient3, kCardLabel}) SetActive(Part(p), false);

  // 3725 seconds split into 1, 2 and 5, shown as "Time: 1H 2M 5S".
  time = {timeValue / 3600, timeValue % 3600 / 60, timeValue % 60};
  SetText(Part(kCardTime), fmt::format("Time: {}H {}M {}S", time[0], time[1], time[2]));

  const std::array<std::pair<int, const engine::Sprite*>, 3> needs = {
      {{nItem1Count, nItemImg1}, {nItem2Count, nItemImg2}, {nItem3Count, nItemImg3}}};
  for (std::size_t k = 0; k < needs.size(); ++k) {
    const auto [quantity, icon] = needs[k];
    // Slots are not packed together: counts 0, 2, 0 show only the second slot.
    if (quantity == 0) continue;
    engine::GameObject* slot = Part(static_cast<CardPart>(kCardIngredient1 + k));
    SetActive(slot, true);
    SetSprite(slot, icon);
    SetText(slot ? slot->GetChild(0) : nullptr, std::to_string(quantity));
  }
  if (nItem1Count == 0 && nItem2Count == 0 && nItem3Count == 0) {
    SetActive(Part(kCardLabel), true);
    // Without ingredients the id picks the wording: 38 is "Free", 39 is "Attendance compensation".
    SetText(Part(kCardLabel), id <= 38 ? "Free" : "Attendance compensation");
  }
}

void Combination::Close() {
  combinationPanel1->SetActive(false);
}
