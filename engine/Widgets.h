#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Drawn.h"
#include "engine/Math.h"

namespace engine {

struct Sprite;

// Rectangle layout of a UI object inside its parent's rectangle, as anchors (0..1 of
// the parent) and offsets from the anchored corners, in canvas units.
class RectTransform : public ComponentOf<RectTransform> {
 public:
  static constexpr const char* kType = "RectTransform";
  static constexpr Kind kKind = Kind::RectTransform;
  Drawn<Vec2> anchorMin{Vec2{0.5f, 0.5f}};
  Drawn<Vec2> anchorMax{Vec2{0.5f, 0.5f}};
  Drawn<Vec2> offsetMin;
  Drawn<Vec2> offsetMax;
  Drawn<Vec2> pivot{Vec2{0.5f, 0.5f}};

  // Size when both anchors coincide (the usual case); setting it keeps the pivot point.
  Vec2 size() const { return {offsetMax->x - offsetMin->x, offsetMax->y - offsetMin->y}; }
  void SetSize(Vec2 s);
  // Centre of the rectangle relative to the anchor point.
  void SetAnchoredPosition(Vec2 p);
  Vec2 anchoredPosition() const;
};

// Where an object lies on the canvas: the scale and offset from its own frame (its pivot at
// 0,0) to the canvas, and its rectangle in that frame. A walk down the tree places each
// object from its parent's placement instead of from the canvas again.
struct Placement {
  float sx = 1, sy = 1, tx = 0, ty = 0;
  Rect local;
  Vec2 Apply(Vec2 p) const { return {p.x * sx + tx, p.y * sy + ty}; }
  // The rectangle on the canvas.
  Rect World() const;
};
// The canvas's own placement, which is the root's and the parent of the top level.
Placement CanvasPlacement();
// `obj` placed inside its parent's placement.
Placement PlaceIn(const Placement& parent, const GameObject& obj);
// Where `obj` lies, placed from the canvas down through its parents (a walk that passes
// placements down gets the same without climbing the tree for each object).
Placement PlacementOf(const GameObject& obj);
// The object's RectTransform, found by its kind.
const RectTransform* RectOf(const GameObject& obj);

// The rectangle an object covers on the canvas: its RectTransform inside the parent's
// rectangle (the canvas for top-level objects), moved by the local position and
// scaled about its pivot by the local scales up the tree.
Rect WorldRect(const GameObject& obj);
// True when the rectangle lies wholly outside the canvas.
bool OffCanvas(const Rect& r);
// A leaf whose rectangle lies wholly outside the canvas shows nothing, wherever it moves
// out there (a decoration that rose out of sight).
bool LeafOutOfSight(const GameObject& obj);
// The same for an object already placed at `at` (a walk down the tree places each one).
bool LeafOutOfSight(const GameObject& obj, const Placement& at);
// The canvas: 720 units high, as wide as the window's aspect gives; centred on 0,0.
void SetCanvasSize(Vec2 size);
Vec2 CanvasSize();

class Image : public ComponentOf<Image> {
 public:
  static constexpr const char* kType = "Image";
  static constexpr Kind kKind = Kind::Image;
  Drawn<const Sprite*> sprite = nullptr;
  Drawn<Color> color;
  // Fill amount 0..1 for bar images (drawn from the left).
  Drawn<float> fillAmount = 1.0f;
};

// One stretch of text with one size; `size` is unset outside any <size=N> tag.
struct TextRun {
  std::string text;
  std::optional<int> size;
  friend bool operator==(const TextRun&, const TextRun&) = default;
};
// Splits rich text into runs by its <size=N>...</size> tags (nesting allowed). A tag
// that is not well formed stays as literal text.
std::vector<TextRun> ParseRichText(const std::string& text);
// The same into kept buffers: `runs` is overwritten, `sizes` is the tag stack's storage.
void ParseRichText(const std::string& text, std::vector<TextRun>& runs, std::vector<int>& sizes);

enum class TextAlign { Left, Center, Right };

class Text : public ComponentOf<Text> {
 public:
  static constexpr const char* kType = "Text";
  static constexpr Kind kKind = Kind::Text;
  Drawn<std::string> text;
  Drawn<Color> color{Color{0, 0, 0, 1}};
  Drawn<int> fontSize = 24;
  Drawn<bool> bold = false;
  Drawn<TextAlign> align = TextAlign::Center;
  std::vector<TextRun> Runs() const { return ParseRichText(text); }
};

class Button : public ComponentOf<Button> {
 public:
  static constexpr const char* kType = "Button";
  static constexpr Kind kKind = Kind::Button;
  Drawn<bool> interactable = true;
  // Drawn pressed while the pointer is down on it.
  Drawn<bool> pressed = false;

  using Listener = std::function<void()>;
  void AddListener(Listener l) { listeners_.push_back(std::move(l)); }
  // Binds the button to a named operation of a component, as the scene does.
  void AddListener(Component& target, std::string operation, CallArg arg = {});
  void RemoveAllListeners() { listeners_.clear(); }
  std::size_t listenerCount() const { return listeners_.size(); }
  // Runs the listeners in the order they were added (a copy, so a listener may rebind).
  void Click();

 private:
  std::vector<Listener> listeners_;
};

class Slider : public ComponentOf<Slider> {
 public:
  static constexpr const char* kType = "Slider";
  static constexpr Kind kKind = Kind::Slider;
  float maxValue() const { return max_; }
  float value() const { return value_; }
  void SetMax(float m);
  // Clamped to 0..maximum.
  void SetValue(float v);

 private:
  Drawn<float> max_ = 1.0f;
  Drawn<float> value_ = 0.0f;
};

// Receives pointer down and up on its object (held buttons).
class PointerHandler {
 public:
  virtual ~PointerHandler() = default;
  virtual void OnPointerDown() {}
  virtual void OnPointerUp() {}
};

// Marks a component that scrolls something by dragging (a scroll view, the town map).
// A press that starts on its object, or on anything inside it, and moves further than
// kDragThreshold is a drag: the window's pointer clicks nothing when it is let go.
class DragSurface {
 public:
  virtual ~DragSurface() = default;
};

// Work smoke and the like: an emitter the game switches on and off.
class ParticleEmitter : public ComponentOf<ParticleEmitter> {
 public:
  static constexpr const char* kType = "ParticleEmitter";
  static constexpr Kind kKind = Kind::ParticleEmitter;
  Drawn<bool> emitting = false;
  Drawn<Color> color{Color{0.8f, 0.8f, 0.8f, 0.8f}};
  void Play() { emitting = true; }
  void Stop() { emitting = false; }
};

// Marks an object whose whole subtree draws inside `bounds` (canvas units around the
// object's position, before scaling): the front end skips the subtree while that area
// is off screen, so a long map costs only what is in view.
class DrawBounds : public ComponentOf<DrawBounds> {
 public:
  static constexpr const char* kType = "DrawBounds";
  static constexpr Kind kKind = Kind::DrawBounds;
  Drawn<Rect> bounds;
  // `bounds` in canvas units, with the object's position and scales applied.
  Rect World() const;
  // The same for the object placed at `at` (its PlacementOf).
  Rect World(const Placement& at) const;
};

}  // namespace engine
