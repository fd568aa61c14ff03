/*
 * Rewrites the label from the score, and only on a change.
 */
#include "town/ScoreCounter.h"

#include <fmt/format.h>

#include "core/Database.h"
#include "engine/GameObject.h"
#include "engine/Widgets.h"
#include "engine/Wires.h"

void ScoreCounter::Wires(engine::WireCheck& check) const {
  check("db", db)("text", text);
}

void ScoreCounter::Update() {
  // `shown_` forces the first write, even when the score equals the initial 0.
  if (shown_ && value_ == db->score) return;
  shown_ = true;
  value_ = db->score;
  text->text = fmt::format("{}{}", prefix, value_);
}
