#pragma once

#include "engine/Engine.h"
#include "engine/Widgets.h"

// A small scene for the driver's own tests: a central object with a counter, a panel
// with a button bound to it, a label the counter writes, a slider and an emitter.
class Counter : public engine::ComponentOf<Counter> {
 public:
  static constexpr const char* kType = "Counter";
  Counter() {
    Bind("Press", &Counter::Press);
    Bind("AddN", &Counter::AddN);
    Bind("Hide", &Counter::Hide);
  }
  void Update() override;
  void Press() { ++count; }
  void AddN(int n) { count += n; }
  void Hide(engine::GameObject* obj) { obj->SetActive(false); }
  int count = 0;
  int backs = 0;
  int touchFrames = 0;
  engine::Text* label = nullptr;
};

// Builds the test scene into `engine` and boots it.
Counter& BuildTestScene(engine::Engine& engine);
