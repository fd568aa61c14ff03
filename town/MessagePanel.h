#pragma once

#include <string_view>

namespace engine {
class GameObject;
}

// A message panel's text is the text of its first child's first child: writes `text`
// there and shows the panel. A panel without that text is shown as it is.
void ShowMessagePanel(engine::GameObject* panel, std::string_view text);

// Adds `amount` to a currency, kept inside the int range as all the game's money is.
int AddCapped(int value, long long amount);
