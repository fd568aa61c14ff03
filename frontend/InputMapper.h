#pragma once

#include <SDL2/SDL.h>

#include <map>
#include <vector>

#include "engine/Input.h"
#include "engine/Math.h"
#include "frontend/Viewport.h"

namespace engine {
class Engine;
class GameObject;
}  // namespace engine

namespace frontend {

// Turns window input into the engine's: the mouse is one touch (finger 0) and the
// pointer for buttons; SDL touch events are real touches (and the first finger down is
// the pointer); Ctrl + wheel is a two-finger pinch about the mouse; Esc and Backspace
// are the back key; the plain wheel goes to the engine with the mouse's position. What
// scrolls by dragging (a scroll view, the town map) does so itself from the touches; a
// press that begins on it and moves further than the drag threshold clicks nothing.
//
// Events are recorded as they come and applied in order at the start of the next frame,
// against the scene as it then stands.
class InputMapper {
 public:
  static constexpr int kMouseFinger = 0;
  static constexpr int kPinchFingerA = 10;
  static constexpr int kPinchFingerB = 11;
  // Canvas units a press may wander before it becomes a drag.
  static constexpr float kDragThreshold = engine::kDragThreshold;
  // Canvas units each finger of the pinch moves per wheel step, and the quiet time that
  // ends the pinch.
  static constexpr float kPinchStep = 12.0f;
  static constexpr double kPinchIdleSeconds = 0.3;

  // One SDL event; pixel positions go through `vp`, touch positions are 0..1 of the
  // window of `windowW` x `windowH` pixels.
  void Handle(const SDL_Event& e, const Viewport& vp, int windowW, int windowH);

  // The same, in canvas units (tests use these directly).
  void MouseDown(engine::Vec2 p) { raw_.push_back({Kind::Down, kMouseFinger, p, 0}); }
  void MouseMove(engine::Vec2 p) { raw_.push_back({Kind::Move, kMouseFinger, p, 0}); }
  void MouseUp(engine::Vec2 p) { raw_.push_back({Kind::Up, kMouseFinger, p, 0}); }
  void FingerDown(long long id, engine::Vec2 p) { raw_.push_back({Kind::Down, FingerSlot(id), p, 0}); }
  void FingerMove(long long id, engine::Vec2 p) { raw_.push_back({Kind::Move, FingerSlot(id), p, 0}); }
  void FingerUp(long long id, engine::Vec2 p);
  void PinchWheel(engine::Vec2 p, float steps) { raw_.push_back({Kind::Pinch, 0, p, steps}); }
  // The plain wheel: steps away from the user are positive.
  void Wheel(engine::Vec2 p, float steps) { raw_.push_back({Kind::Wheel, 0, p, steps}); }
  void BackKey() { back_ = true; }

  // Applies what came since the last frame: fills `engine.input` with this frame's
  // touches, wheel and back key, and queues pointer events.
  void BeginFrame(engine::Engine& engine, double realSeconds);

 private:
  enum class Kind { Down, Move, Up, Pinch, Wheel };
  struct Raw {
    Kind kind;
    int finger;
    engine::Vec2 p;
    float steps;
  };
  struct Finger {
    engine::Vec2 pos, reported;
    bool began = false, ended = false;
  };

  int FingerSlot(long long sdlId);
  void PointerDown(engine::Engine& e, engine::Vec2 p);
  void PointerMove(engine::Engine& e, engine::Vec2 p);
  void PointerUp(engine::Engine& e, engine::Vec2 p);

  std::vector<Raw> raw_;
  std::map<int, Finger> fingers_;
  std::map<long long, int> sdlFingers_;
  bool back_ = false;

  // The pointer: which finger drives it and what it pressed.
  int pointerFinger_ = -1;
  engine::GameObject* pressed_ = nullptr;
  engine::Vec2 pressAt_;
  bool onSurface_ = false;  // the press began on something that scrolls by dragging
  bool dragging_ = false;

  bool pinching_ = false;
  double pinchIdle_ = 0;
};

}  // namespace frontend
