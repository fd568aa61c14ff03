#include "town/ScoreCounter.h"

#include <fmt/format.h>

#include "core/Database.h"
#include "engine/GameObject.h"
#include "engine/Widgets.h"

void ScoreCounter::Start() {
  if (!db) db = gameObject().GetComponent<Database>();
}

void ScoreCounter::Update() {
  if (!db || !text || (shown_ && value_ == db->score)) return;
  shown_ = true;
  value_ = db->score;
  text->text = fmt::format("{}{}", prefix, value_);
}
