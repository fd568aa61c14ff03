#include "frontend/InputMapper.h"

#include <cmath>

#include "engine/Engine.h"
#include "engine/ScrollView.h"
#include "engine/Widgets.h"
#include "frontend/HitTest.h"

namespace frontend {

namespace {

// A drag surface that is not a scroll view: the town map, which the wheel zooms.
bool OverSurfaceWithoutScrollView(const engine::Engine& engine, engine::Vec2 p) {
  const engine::GameObject* surface = engine::DragSurfaceAt(engine.scene(), p);
  return surface && !surface->GetComponent<engine::ScrollView>();
}

}  // namespace

void InputMapper::Handle(const SDL_Event& e, const Viewport& vp, int windowW, int windowH) {
  auto mouse = [&](int x, int y) { return vp.ToCanvas({float(x), float(y)}); };
  auto touch = [&](float x, float y) { return vp.ToCanvas({x * float(windowW), y * float(windowH)}); };
  switch (e.type) {
    case SDL_MOUSEBUTTONDOWN:
      if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT)
        MouseDown(mouse(e.button.x, e.button.y));
      break;
    case SDL_MOUSEBUTTONUP:
      if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT)
        MouseUp(mouse(e.button.x, e.button.y));
      break;
    case SDL_MOUSEMOTION:
      if (e.motion.which != SDL_TOUCH_MOUSEID && (e.motion.state & SDL_BUTTON_LMASK))
        MouseMove(mouse(e.motion.x, e.motion.y));
      break;
    case SDL_MOUSEWHEEL:
      if (e.wheel.which != SDL_TOUCH_MOUSEID && e.wheel.y != 0) {
        int x = 0, y = 0;
        SDL_GetMouseState(&x, &y);
        const float steps = float(e.wheel.y);
        if (SDL_GetModState() & KMOD_CTRL)
          PinchWheel(mouse(x, y), steps);
        else
          Wheel(mouse(x, y), steps);
      }
      break;
    case SDL_FINGERDOWN:
      FingerDown(e.tfinger.fingerId, touch(e.tfinger.x, e.tfinger.y));
      break;
    case SDL_FINGERMOTION:
      FingerMove(e.tfinger.fingerId, touch(e.tfinger.x, e.tfinger.y));
      break;
    case SDL_FINGERUP:
      FingerUp(e.tfinger.fingerId, touch(e.tfinger.x, e.tfinger.y));
      break;
    case SDL_KEYDOWN:
      if (!e.key.repeat &&
          (e.key.keysym.sym == SDLK_ESCAPE || e.key.keysym.sym == SDLK_BACKSPACE || e.key.keysym.sym == SDLK_AC_BACK))
        BackKey();
      break;
    default:
      break;
  }
}

int InputMapper::FingerSlot(long long sdlId) {
  auto it = sdlFingers_.find(sdlId);
  if (it != sdlFingers_.end()) return it->second;
  // Touch ids count from 1, as a phone numbers its fingers; the lowest free id is reused.
  int slot = 1;
  for (bool taken = true; taken; ++slot) {
    taken = false;
    for (auto& [_, s] : sdlFingers_) taken |= s == slot;
    if (!taken) break;
  }
  sdlFingers_[sdlId] = slot;
  return slot;
}

void InputMapper::FingerUp(long long id, engine::Vec2 p) {
  raw_.push_back({Kind::Up, FingerSlot(id), p, 0});
  sdlFingers_.erase(id);
}

void InputMapper::BeginFrame(engine::Engine& engine, double realSeconds) {
  // A release of a finger that went down in this same frame waits for the next one, with
  // everything after it: each press gets a frame of its own, so a quick click on a held
  // button steps at least once and a tap is never lost.
  frame_.swap(raw_);
  raw_.clear();
  std::size_t stop = frame_.size();
  for (std::size_t i = 0; i < frame_.size() && stop == frame_.size(); ++i) {
    if (frame_[i].kind != Kind::Up) continue;
    for (std::size_t j = 0; j < i; ++j)
      if (frame_[j].kind == Kind::Down && frame_[j].finger == frame_[i].finger) stop = i;
  }
  raw_.assign(frame_.begin() + static_cast<std::ptrdiff_t>(stop), frame_.end());
  frame_.resize(stop);
  for (const Raw& r : frame_) {
    // The wheel scrolls the list under the pointer; over the town map (a surface that
    // scrolls itself) it zooms, as Ctrl+wheel does anywhere.
    const bool wheelZooms = r.kind == Kind::Wheel && OverSurfaceWithoutScrollView(engine, r.p);
    if (r.kind == Kind::Wheel && !wheelZooms) {
      engine.input.wheelSteps += r.steps;
      engine.input.wheelPosition = r.p;
      continue;
    }
    if (r.kind == Kind::Pinch || wheelZooms) {
      if (!pinching_) {
        pinching_ = true;
        fingers_[kPinchFingerA] = {{r.p.x - 100, r.p.y}, {r.p.x - 100, r.p.y}, true, false};
        fingers_[kPinchFingerB] = {{r.p.x + 100, r.p.y}, {r.p.x + 100, r.p.y}, true, false};
      }
      pinchIdle_ = 0;
      fingers_[kPinchFingerA].pos.x -= kPinchStep * r.steps;
      fingers_[kPinchFingerB].pos.x += kPinchStep * r.steps;
      continue;
    }
    if (r.kind != Kind::Down && !fingers_.count(r.finger)) continue;  // began before we looked
    Finger& f = fingers_[r.finger];
    switch (r.kind) {
      case Kind::Down:
        f = {r.p, r.p, true, false};
        if (pointerFinger_ < 0) {
          pointerFinger_ = r.finger;
          PointerDown(engine, r.p);
        }
        break;
      case Kind::Move:
        f.pos = r.p;
        if (r.finger == pointerFinger_) PointerMove(engine, r.p);
        break;
      case Kind::Up:
        f.pos = r.p;
        f.ended = true;
        if (r.finger == pointerFinger_) {
          PointerUp(engine, r.p);
          pointerFinger_ = -1;
        }
        break;
      case Kind::Pinch:
      case Kind::Wheel:
        break;
    }
  }
  if (pinching_ && (pinchIdle_ += realSeconds) > kPinchIdleSeconds) {
    pinching_ = false;
    fingers_[kPinchFingerA].ended = fingers_[kPinchFingerB].ended = true;
  }

  engine.input.touches.clear();
  for (auto it = fingers_.begin(); it != fingers_.end();) {
    Finger& f = it->second;
    engine::Touch t;
    t.fingerId = it->first;
    t.position = f.pos;
    t.deltaPosition = {f.pos.x - f.reported.x, f.pos.y - f.reported.y};
    if (f.began) {
      // A touch shows where it went down; what it moved or ended since shows in the next
      // frame, so a touch that began and ended between two frames shows as began, then
      // ended, and a quick drag keeps its way.
      t.phase = engine::TouchPhase::Began;
      t.position = f.reported;
      t.deltaPosition = {};
      f.began = false;
      engine.input.touches.push_back(t);
      ++it;
      continue;
    }
    if (f.ended) {
      t.phase = engine::TouchPhase::Ended;
    } else {
      t.phase = t.deltaPosition == engine::Vec2{} ? engine::TouchPhase::Stationary : engine::TouchPhase::Moved;
    }
    engine.input.touches.push_back(t);
    f.reported = f.pos;
    if (t.phase == engine::TouchPhase::Ended)
      it = fingers_.erase(it);
    else
      ++it;
  }
  if (back_) engine.input.backKeyDown = true;
  back_ = false;
}

void InputMapper::PointerDown(engine::Engine& e, engine::Vec2 p) {
  pressed_ = engine::ObjectHandle(HitTest(e.scene(), p));
  onSurface_ = engine::DragSurfaceAt(e.scene(), p) != nullptr;
  pressAt_ = p;
  dragging_ = false;
  if (engine::GameObject* hit = pressed_.Resolve()) e.events.QueuePointerDown(hit);
}

void InputMapper::PointerMove(engine::Engine&, engine::Vec2 p) {
  // The surface scrolls itself from the touches; here a drag only stops the click.
  if (onSurface_ && !dragging_ && std::hypot(p.x - pressAt_.x, p.y - pressAt_.y) > kDragThreshold) dragging_ = true;
}

void InputMapper::PointerUp(engine::Engine& e, engine::Vec2 p) {
  if (engine::GameObject* held = pressed_.Resolve(); held && !held->destroyed()) {
    e.events.QueuePointerUp(held);
    if (!dragging_ && HitTest(e.scene(), p) == held) e.events.QueueClick(held);
  }
  pressed_ = engine::ObjectHandle();
  onSurface_ = false;
  dragging_ = false;
}

}  // namespace frontend
