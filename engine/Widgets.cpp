/*
 * Works out where scene objects lie on the canvas and implements the widgets' behaviour. Layout
 * runs downwards: PlaceIn turns a parent's placement into its child's, and FrameOf repeats that
 * from the canvas for a single object. World rectangles, sight tests and GameObject's world
 * position all derive from the result, which is computed afresh on every call from the shared
 * canvas size. The rest splits rich text into sized runs, binds buttons to component operations
 * and clamps sliders.
 */
#include "engine/Widgets.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstdlib>

#include "engine/GameObject.h"
#include "engine/Scene.h"

namespace engine {

namespace {

Vec2 gCanvas{1280, 720};

// The object's rectangle in its parent's frame, and its pivot point there.
void PlaceInParent(const GameObject& obj, const Rect& parent, Rect& rect, Vec2& pivotPoint) {
  if (auto* rt = RectOf(obj)) {
    float w = parent.width(), h = parent.height();
    // In a parent from -640 to 640, an anchor of 0.5 with offsets -50 and 50 gives -640 + 640 - 50
    // = -50 to 50.
    rect.xMin = parent.xMin + rt->anchorMin->x * w + rt->offsetMin->x;
    rect.yMin = parent.yMin + rt->anchorMin->y * h + rt->offsetMin->y;
    rect.xMax = parent.xMin + rt->anchorMax->x * w + rt->offsetMax->x;
    rect.yMax = parent.yMin + rt->anchorMax->y * h + rt->offsetMax->y;
    pivotPoint = {rect.xMin + rt->pivot->x * rect.width(), rect.yMin + rt->pivot->y * rect.height()};
  } else {
    // A plain object fills its parent, pivot in the middle.
    rect = parent;
    pivotPoint = {(rect.xMin + rect.xMax) / 2, (rect.yMin + rect.yMax) / 2};
  }
}

// Recurses up to the top level and places objects on the way back. Children of the root start from
// the canvas itself, so the root's own rectangle, position and scale never count.
Placement FrameOf(const GameObject& obj) {
  const GameObject* parent = obj.parent();
  if (!parent) return CanvasPlacement();  // the root itself
  return PlaceIn(parent->parent() ? FrameOf(*parent) : CanvasPlacement(), obj);
}

}  // namespace

void SetCanvasSize(Vec2 size) {
  gCanvas = size;
}
Vec2 CanvasSize() {
  return gCanvas;
}

const RectTransform* RectOf(const GameObject& obj) {
  return static_cast<const RectTransform*>(obj.firstRectTransform());
}

Placement CanvasPlacement() {
  Placement p;
  p.local = {-gCanvas.x / 2, -gCanvas.y / 2, gCanvas.x / 2, gCanvas.y / 2};
  return p;
}

Placement PlaceIn(const Placement& parent, const GameObject& obj) {
  Rect r;
  Vec2 pivot;
  PlaceInParent(obj, parent.local, r, pivot);
  // The local position moves the pivot before the parent's scale applies: a pivot at 10 moved by 5
  // under a parent of scale 2 at 0 lands at 30.
  Vec2 origin{pivot.x + obj.localPosition->x, pivot.y + obj.localPosition->y};
  Placement f;
  f.sx = parent.sx * obj.localScale->x;
  f.sy = parent.sy * obj.localScale->y;
  Vec2 o = parent.Apply(origin);
  f.tx = o.x;
  f.ty = o.y;
  // Stored relative to the pivot, so that Apply scales the rectangle about that point.
  f.local = {r.xMin - pivot.x, r.yMin - pivot.y, r.xMax - pivot.x, r.yMax - pivot.y};
  return f;
}

Rect Placement::World() const {
  Vec2 a = Apply({local.xMin, local.yMin});
  Vec2 b = Apply({local.xMax, local.yMax});
  // A negative scale swaps the corners, so they are put back in order here.
  return {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

Placement PlacementOf(const GameObject& obj) {
  return FrameOf(obj);
}

Rect WorldRect(const GameObject& obj) {
  return FrameOf(obj).World();
}

bool OffCanvas(const Rect& r) {
  const Vec2 half{CanvasSize().x / 2, CanvasSize().y / 2};
  // The comparisons are strict: a rectangle that just touches the canvas edge still counts as on
  // it.
  return r.xMax < -half.x || r.xMin > half.x || r.yMax < -half.y || r.yMin > half.y;
}

bool LeafOutOfSight(const GameObject& obj) {
  return LeafOutOfSight(obj, FrameOf(obj));
}

bool LeafOutOfSight(const GameObject& obj, const Placement& at) {
  // An object with children never qualifies, because a child may lie inside the canvas while its
  // parent does not.
  return obj.childCount() == 0 && RectOf(obj) && OffCanvas(at.World());
}

Vec3 GameObject::position() const {
  Placement f = FrameOf(*this);
  return {f.tx, f.ty, localPosition->z};
}

// Inverts PlaceIn: finds the local position that puts the pivot at `world`. Only x and y are
// converted; z is stored as given.
void GameObject::SetPosition(Vec3 world) {
  Vec3 local;
  if (!parent_ || !parent_->parent()) {
    // Top level: the frame of the canvas is the world.
    Rect r;
    Vec2 pivot;
    PlaceInParent(*this, CanvasPlacement().local, r, pivot);
    local = {world.x - pivot.x, world.y - pivot.y, world.z};
  } else {
    Placement pf = FrameOf(*parent_);
    Rect r;
    Vec2 pivot;
    PlaceInParent(*this, pf.local, r, pivot);
    // Under a parent scale of 0 every local position lands on the same point, so the division is
    // skipped.
    auto inv = [](float v, float t, float s) { return s != 0 ? (v - t) / s : v - t; };
    Vec2 inParent{inv(world.x, pf.tx, pf.sx), inv(world.y, pf.ty, pf.sy)};
    local = {inParent.x - pivot.x, inParent.y - pivot.y, world.z};
  }
  // A leaf moved from out of sight to out of sight (a decoration rising for ever) changes
  // no picture.
  if (LeafOutOfSight(*this)) {
    // LeafOutOfSight reads localPosition, so the new value has to be in place for the second test.
    // If the leaf would come into view, the old value returns first and the ordinary assignment
    // below makes the change.
    const Vec3 before = localPosition;
    localPosition.SetUnseen(local);
    if (LeafOutOfSight(*this)) return;
    localPosition.SetUnseen(before);
  }
  localPosition = local;
}

void RectTransform::SetSize(Vec2 s) {
  // Both are copied before the offsets change, since size() is computed from them. Growing from
  // 100 to 140 with a pivot of 0.5 moves the offsets by -20 and +20.
  const Vec2 cur = size(), p = pivot;
  offsetMin = Vec2{offsetMin->x - (s.x - cur.x) * p.x, offsetMin->y - (s.y - cur.y) * p.y};
  offsetMax = Vec2{offsetMax->x + (s.x - cur.x) * (1 - p.x), offsetMax->y + (s.y - cur.y) * (1 - p.y)};
}

Vec2 RectTransform::anchoredPosition() const {
  Vec2 s = size();
  return {offsetMin->x + pivot->x * s.x, offsetMin->y + pivot->y * s.y};
}

void RectTransform::SetAnchoredPosition(Vec2 p) {
  Vec2 cur = anchoredPosition();
  float dx = p.x - cur.x, dy = p.y - cur.y;
  // Equal shifts of both offsets leave the size as it was.
  offsetMin = Vec2{offsetMin->x + dx, offsetMin->y + dy};
  offsetMax = Vec2{offsetMax->x + dx, offsetMax->y + dy};
}

std::vector<TextRun> ParseRichText(const std::string& text) {
  std::vector<TextRun> runs;
  std::vector<int> sizes;
  ParseRichText(text, runs, sizes);
  return runs;
}

void ParseRichText(const std::string& text, std::vector<TextRun>& runs, std::vector<int>& sizes) {
  // Runs are written over the elements `runs` already holds, so a buffer that has grown
  // takes a new text without allocating.
  std::size_t used = 0;
  sizes.clear();
  auto append = [&](char c) {
    std::optional<int> size;
    if (!sizes.empty()) size = sizes.back();
    // A run starts only where the size changes: "a<size=30>b</size>c" gives a unset, b at 30 and c
    // unset, while an empty tag pair splits nothing.
    if (used == 0 || runs[used - 1].size != size) {
      if (used == runs.size()) runs.emplace_back();
      runs[used].text.clear();
      runs[used].size = size;
      ++used;
    }
    runs[used - 1].text += c;
  };
  std::size_t i = 0;
  while (i < text.size()) {
    if (text.compare(i, 6, "<size=") == 0) {
      std::size_t close = text.find('>', i + 6);
      // One to four characters are accepted, which keeps the value within 9999. Anything else
      // falls through to append and stays as text.
      if (close != std::string::npos && close > i + 6 && close - (i + 6) <= 4) {
        bool digits = true;
        int value = 0;
        for (std::size_t k = i + 6; k < close; ++k) {
          digits = digits && text[k] >= '0' && text[k] <= '9';
          if (digits) value = value * 10 + (text[k] - '0');
        }
        if (digits) {
          sizes.push_back(value);
          i = close + 1;
          continue;
        }
      }
    } else if (text.compare(i, 7, "</size>") == 0 && !sizes.empty()) {
      // A closing tag with no open size is literal text too.
      sizes.pop_back();
      i += 7;
      continue;
    }
    append(text[i++]);
  }
  // Drops elements left over from a longer earlier text.
  runs.resize(used);
}

void Button::AddListener(Component& target, std::string operation, CallArg arg) {
  // A name that finds nothing is the scene's fault, found here once rather than as a click
  // that silently does nothing.
  const std::optional<ArgKind> kind = target.OperationKind(operation);
  if (!kind || (*kind == ArgKind::Object && !arg.object) || (*kind == ArgKind::Number && !arg.number)) {
    gameObject().scene().ReportFault(fmt::format("the button '{}' is bound to {}.{}{}", gameObject().name,
                                                 target.TypeName(), operation,
                                                 kind ? ", whose argument it does not give" : ", which is not there"));
  }
  // The target and the argument object may go before the button: a click then does nothing.
  Handle<Component> t(&target);
  // The raw pointer in `arg` could outlive its object, so it is looked up again through this
  // handle at each click. wantsObject tells an object that has gone from a binding that never had
  // one.
  ObjectHandle argObject(arg.object);
  bool wantsObject = arg.object != nullptr;
  listeners_.push_back([t, operation = std::move(operation), arg, argObject, wantsObject]() mutable {
    Component* c = t.Resolve();
    if (!c) return;
    arg.object = argObject.Resolve();
    if (wantsObject && !arg.object) return;
    c->Invoke(operation, arg);
  });
}

void Button::Click() {
  // Changes a listener makes to the list take effect from the next click.
  auto copy = listeners_;
  for (auto& l : copy) l();
}

void Slider::SetMax(float m) {
  max_ = m < 0 ? 0 : m;
  // Clamps the value again: lowering the maximum from 10 to 5 turns a value of 8 into 5, and
  // raising it later does not bring 8 back.
  SetValue(value_);
}

void Slider::SetValue(float v) {
  if (v < 0) v = 0;
  if (v > max_) v = max_;
  value_ = v;
}

Rect DrawBounds::World() const {
  return World(FrameOf(gameObject()));
}

Rect DrawBounds::World(const Placement& at) const {
  // The object's position is its placement's origin.
  const Vec2 p{at.tx, at.ty};
  const Vec3 s = gameObject().lossyScale();
  // At position 100 with scale 2, bounds from -10 to 30 cover 80 to 160.
  const float x0 = p.x + bounds->xMin * s.x, x1 = p.x + bounds->xMax * s.x;
  const float y0 = p.y + bounds->yMin * s.y, y1 = p.y + bounds->yMax * s.y;
  return {std::min(x0, x1), std::min(y0, y1), std::max(x0, x1), std::max(y0, y1)};
}

}  // namespace engine
