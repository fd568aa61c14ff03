/*
 * Sets the dialog's text before activating it, so it never appears with old wording.
 */
#include "core/PanelParts.h"

#include "engine/Widgets.h"

void ShowMessagePanel(engine::GameObject* panel, const PanelParts<MessagePart>& parts, std::string text) {
  if (!panel) return;
  if (auto* t = parts.Get<engine::Text>(MessagePart::Text)) t->text = std::move(text);
  panel->SetActive(true);
}
