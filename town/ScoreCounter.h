#pragma once

#include <string>

#include "engine/Component.h"

namespace engine {
class Text;
}  // namespace engine
class Database;

// Shows the final-goods score (100 for each Computer collected) in a text, as `prefix`
// and the number; the text changes only when the score does.
class ScoreCounter : public engine::ComponentOf<ScoreCounter> {
 public:
  static constexpr const char* kType = "ScoreCounter";

  Database* db = nullptr;
  engine::Text* text = nullptr;
  std::string prefix;

  void Wires(engine::WireCheck& check) const override;
  void Update() override;

 private:
  bool shown_ = false;
  int value_ = 0;
};
