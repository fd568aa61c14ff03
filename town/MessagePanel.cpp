/*
 * Writes a message into a panel's label and shows the panel, and adds to an amount without
 * wrapping.
 */
#include "town/MessagePanel.h"

#include <algorithm>
#include <climits>

#include "engine/GameObject.h"
#include "engine/Widgets.h"

void ShowMessagePanel(engine::GameObject* panel, std::string_view text) {
  if (!panel) return;
  if (engine::GameObject* first = panel->GetChild(0))
    if (engine::GameObject* label = first->GetChild(0))
      if (auto* t = label->GetComponent<engine::Text>()) t->text.assign(text);
  panel->SetActive(true);
}

int AddCapped(int value, long long amount) {
  // The sum is made in 64 bits before the clamp, so INT_MAX plus 1 stays INT_MAX.
  return static_cast<int>(std::clamp<long long>(static_cast<long long>(value) + amount, INT_MIN, INT_MAX));
}
