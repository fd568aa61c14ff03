#include "tests/layout/LayoutCheck.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "engine/DrawOrder.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/ScrollView.h"
#include "engine/Widgets.h"
#include "frontend/PixelRect.h"

namespace {

using engine::GameObject;

// Half a pixel either way is the renderer's rounding, not a fault.
constexpr float kSlack = 0.5f;

bool TakesTaps(const GameObject& o) {
  if (auto* b = o.GetComponent<engine::Button>(); b && b->enabled) return true;
  for (auto& c : o.components())
    if (dynamic_cast<engine::PointerHandler*>(c.get()) && c->enabled) return true;
  return false;
}

// A see-through flat colour over the whole canvas: a dialog's dim, which keeps taps from
// what lies below and is the layer a dialog's parts lie on.
bool IsDim(const GameObject& o, const SDL_FRect& r, const frontend::Viewport& vp) {
  const auto* img = o.GetComponent<engine::Image>();
  if (!img || !img->enabled || img->sprite || img->color->a <= 0 || img->color->a >= 1) return false;
  return r.x <= float(vp.x) + kSlack && r.y <= float(vp.y) + kSlack && r.x + r.w >= float(vp.x + vp.w) - kSlack &&
         r.y + r.h >= float(vp.y + vp.h) - kSlack;
}

SDL_FRect Intersect(const SDL_FRect& a, const SDL_FRect& b) {
  const float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
  const float x1 = std::min(a.x + a.w, b.x + b.w), y1 = std::min(a.y + a.h, b.y + b.h);
  return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

bool Overlap(const SDL_FRect& a, const SDL_FRect& b) {
  const SDL_FRect i = Intersect(a, b);
  return i.w > kSlack && i.h > kSlack;
}

bool Drags(const GameObject& o) {
  for (auto& c : o.components())
    if (dynamic_cast<engine::DragSurface*>(c.get()) && c->enabled) return true;
  return false;
}

bool Shows(const engine::Text* t) {
  return t && t->enabled && !t->text->empty() && t->color->a > 0;
}

// A picture that carries a name: a text of its own or on a child.
bool Labelled(const GameObject& o) {
  if (Shows(o.GetComponent<engine::Text>())) return true;
  for (const auto& c : o.children())
    if (c->activeSelf() && Shows(c->GetComponent<engine::Text>())) return true;
  return false;
}

bool Within(const GameObject* o, const GameObject& root) {
  for (; o; o = o->parent())
    if (o == &root) return true;
  return false;
}

// A line of a laid-out text: its words' span and how many there are.
struct Line {
  float x0 = 0, x1 = 0;
  int words = 0;
  int paragraph = 0;  // which of the text's own lines (split at its line breaks) it is part of
};

// The lines of a layout, top to bottom; the words of a line share its bottom edge.
void LinesOf(const frontend::TextLayout::Layout& l, std::vector<Line>& lines) {
  lines.clear();
  float bottom = 0;
  for (const auto& w : l.words) {
    if (!w.entry) continue;
    const float b = w.y + float(w.entry->h);
    if (lines.empty() || std::fabs(b - bottom) > kSlack) {
      lines.push_back({w.x, w.x, 0, 0});
      bottom = b;
    }
    Line& line = lines.back();
    line.x0 = std::min(line.x0, w.x);
    line.x1 = std::max(line.x1, w.x + float(w.entry->w));
    ++line.words;
  }
}

}  // namespace

// One visible part in draw order: where it shows, and the dialogs it lies on.
struct LayoutCheck::Seen {
  const GameObject* obj;
  SDL_FRect rect;
  std::vector<const GameObject*> dialogs;
  int order;
};

LayoutCheck::LayoutCheck(int windowWidth, int windowHeight)
    : vp_(frontend::FitCanvas(windowWidth, windowHeight, engine::CanvasSize())) {
  // Words are measured as the window draws them: the same fonts on a renderer of its own.
  surface_ = SDL_CreateRGBSurfaceWithFormat(0, 16, 16, 32, SDL_PIXELFORMAT_RGBA32);
  if (surface_) sdl_ = SDL_CreateSoftwareRenderer(surface_);
  if (sdl_) {
    cache_ = std::make_unique<frontend::TextCache>(sdl_);
    layout_ = std::make_unique<frontend::TextLayout>(*cache_);
  }
}

LayoutCheck::~LayoutCheck() {
  layout_.reset();
  cache_.reset();
  if (sdl_) SDL_DestroyRenderer(sdl_);
  if (surface_) SDL_FreeSurface(surface_);
}

SDL_FRect LayoutCheck::PixelRectOf(const GameObject& obj) const {
  return frontend::PixelRect(vp_, engine::WorldRect(obj));
}

SDL_FRect LayoutCheck::InkRect(const GameObject& obj) {
  const auto* text = obj.GetComponent<engine::Text>();
  const SDL_FRect dst = PixelRectOf(obj);
  if (!text || !text->enabled || text->text->empty() || text->color->a <= 0 || !layout_) return {dst.x, dst.y, 0, 0};
  // The renderer's own sums: the layout in the rectangle's pixel width, the block
  // centred in its height.
  const float scale = vp_.scale * std::fabs(obj.lossyScale().y);
  const frontend::TextLayout::Layout& l = layout_->For(*text, dst.w, scale, ++frame_);
  float x0 = 0, x1 = 0;
  bool any = false;
  for (const auto& w : l.words) {
    if (!w.entry || w.entry->w <= 0) continue;
    x0 = any ? std::min(x0, w.x) : w.x;
    x1 = any ? std::max(x1, w.x + float(w.entry->w)) : w.x + float(w.entry->w);
    any = true;
  }
  if (!any) return {dst.x, dst.y, 0, 0};
  return {dst.x + x0, dst.y + (dst.h - l.height) / 2, x1 - x0, l.height};
}

LayoutCheck::Aim LayoutCheck::AimOf(const GameObject& arrow) {
  const SDL_FRect ink = InkRect(arrow);
  const std::string& glyph = arrow.GetComponent<engine::Text>()->text;
  const float midX = ink.x + ink.w / 2, midY = ink.y + ink.h / 2;
  if (glyph == "\u25B2") return {midX, ink.y, 0, -1};
  if (glyph == "\u25BC") return {midX, ink.y + ink.h, 0, 1};
  if (glyph == "\u25B6") return {ink.x + ink.w, midY, 1, 0};
  return {ink.x, midY, -1, 0};
}

const GameObject* LayoutCheck::PointedAt(const engine::Scene& scene, const GameObject& arrow) {
  const Aim aim = AimOf(arrow);
  const float px = aim.x, py = aim.y;
  const GameObject* guide = arrow.parent();
  const GameObject* best = nullptr;
  float bestDistance = 0;
  auto walk = [&](auto&& self, const GameObject& o, const SDL_FRect* clip) -> void {
    if (!o.activeSelf() || o.destroyed() || &o == guide) return;
    SDL_FRect r = PixelRectOf(o);
    if (clip) r = Intersect(r, *clip);
    const auto* img = o.GetComponent<engine::Image>();
    const bool shows = (img && img->enabled && img->sprite && img->color->a > 0.01f) || TakesTaps(o);
    const bool holds = px >= r.x && px <= r.x + r.w && py >= r.y && py <= r.y + r.h;
    if (o.parent() && shows && !holds && r.w > 0 && r.h > 0) {
      // The way goes from the point along its row (or column), the way the glyph faces.
      float distance = -1;
      if (aim.dy == 0 && py >= r.y && py <= r.y + r.h) distance = aim.dx < 0 ? px - (r.x + r.w) : r.x - px;
      if (aim.dx == 0 && px >= r.x && px <= r.x + r.w) distance = aim.dy < 0 ? py - (r.y + r.h) : r.y - py;
      if (distance >= 0 && (!best || distance < bestDistance - kSlack || (distance <= bestDistance + kSlack))) {
        best = &o;
        bestDistance = distance;
      }
    }
    SDL_FRect inner{};
    const SDL_FRect* childClip = clip;
    if (const auto* view = o.GetComponent<engine::ScrollView>(); view && view->enabled) {
      inner = r;
      childClip = &inner;
    }
    engine::ForEachInDrawOrder(o, [&](const GameObject& c) { self(self, c, childClip); });
  };
  walk(walk, scene.root(), nullptr);
  return best;
}

std::string LayoutCheck::BadBreak(const GameObject& obj) {
  const auto* text = obj.GetComponent<engine::Text>();
  if (!text || !layout_) return {};
  const SDL_FRect dst = PixelRectOf(obj);
  const float scale = vp_.scale * std::fabs(obj.lossyScale().y);
  // The text's own lines, unbroken, say which paragraph each word is part of.
  std::vector<Line> own, lines;
  LinesOf(layout_->For(*text, 1e9f, scale, ++frame_), own);
  std::vector<int> paragraphOf;
  for (std::size_t i = 0; i < own.size(); ++i) paragraphOf.insert(paragraphOf.end(), own[i].words, int(i));
  LinesOf(layout_->For(*text, dst.w, scale, ++frame_), lines);
  std::size_t word = 0;
  for (Line& line : lines) {
    if (word >= paragraphOf.size()) return {};  // laid out differently: nothing to compare
    line.paragraph = paragraphOf[word];
    word += std::size_t(line.words);
  }
  // A paragraph that wraps and leaves one short word alone on its last line, under a
  // line of several words three times as wide: a designer would carry a word down.
  constexpr float kShortLast = 1.0f / 3;
  for (std::size_t i = 1; i < lines.size(); ++i) {
    const Line &above = lines[i - 1], &last = lines[i];
    const bool endsParagraph = i + 1 == lines.size() || lines[i + 1].paragraph != last.paragraph;
    // One word on the line above has nowhere better to go ("Semiconductor / Chip").
    if (above.paragraph != last.paragraph || !endsParagraph || last.words != 1 || above.words < 2) continue;
    if (last.x1 - last.x0 < kShortLast * (above.x1 - above.x0))
      return fmt::format("line {} holds one word under a line {:.0f} px wide", i + 1, above.x1 - above.x0);
  }
  return {};
}

std::string LayoutCheck::PathOf(const GameObject& obj) {
  std::string path = obj.name;
  for (const GameObject* o = obj.parent(); o && o->parent(); o = o->parent()) path = o->name + "/" + path;
  return path;
}

std::string LayoutCheck::Describe(const SDL_FRect& r) {
  return fmt::format("[x {:.1f}..{:.1f}, y {:.1f}..{:.1f}]", r.x, r.x + r.w, r.y, r.y + r.h);
}

std::string LayoutCheck::Describe(const Fault& f) {
  std::string s = f.what + ": " + f.a.path + " " + Describe(f.a.rect);
  if (!f.b.path.empty()) s += " and " + f.b.path + " " + Describe(f.b.rect);
  return s;
}

void LayoutCheck::Walk(const GameObject& obj, std::vector<const GameObject*>& dialogs, bool clipped,
                       const SDL_FRect* clip, std::vector<Seen>& taps, std::vector<Seen>& texts) {
  if (!obj.activeSelf() || obj.destroyed()) return;
  SDL_FRect r = PixelRectOf(obj);
  // A dim, or a pop-up panel, starts a layer: what lies in it is drawn above all before.
  const bool layer = obj.parent() && (obj.popup || IsDim(obj, r, vp_));
  if (layer) dialogs.push_back(obj.popup || !obj.parent()->parent() ? &obj : obj.parent());
  if (obj.parent() && IsDim(obj, r, vp_)) dims_.push_back({&obj, r, dialogs, order_ + 1});
  SDL_FRect seen = clip ? Intersect(r, *clip) : r;
  const bool hidden = clipped && (seen.w <= 0 || seen.h <= 0);
  ++order_;
  if (obj.parent() && !hidden) {
    if (TakesTaps(obj) || (layer && IsDim(obj, r, vp_))) taps.push_back({&obj, seen, dialogs, order_});
    if (const auto* t = obj.GetComponent<engine::Text>(); t && t->enabled && !t->text->empty() && t->color->a > 0)
      texts.push_back({&obj, r, dialogs, order_});
    if (const auto* img = obj.GetComponent<engine::Image>();
        img && img->enabled && img->color->a > 0 && !IsDim(obj, r, vp_) && Labelled(obj))
      plates_.push_back({&obj, seen, dialogs, order_});  // as far as a list shows it
  }
  SDL_FRect inner{};
  const SDL_FRect* childClip = clip;
  bool childClipped = clipped;
  if (const auto* view = obj.GetComponent<engine::ScrollView>(); view && view->enabled) {
    inner = seen;
    childClip = &inner;
    childClipped = true;
  }
  engine::ForEachInDrawOrder(obj, [&](const GameObject& c) { Walk(c, dialogs, childClipped, childClip, taps, texts); });
  if (layer) dialogs.pop_back();
}

std::vector<LayoutCheck::Fault> LayoutCheck::Check(const engine::Scene& scene) {
  std::vector<Seen> taps, texts;
  std::vector<const GameObject*> dialogs;
  order_ = 0;
  dims_.clear();
  plates_.clear();
  Walk(scene.root(), dialogs, false, nullptr, taps, texts);
  // What a dim drawn later lies over is not what the screen shows: a dialog is open above
  // it, and its own faults are those of the screen without the dialog.
  auto dimmed = [&](const Seen& s) {
    for (const Seen& d : dims_)
      if (d.order > s.order && !Within(s.obj, *d.dialogs.back())) return true;
    return false;
  };
  std::erase_if(taps, dimmed);
  std::erase_if(texts, dimmed);
  std::vector<Fault> faults;
  // `upper`, drawn after `lower`, may cover it only from a dialog that `lower` is not in.
  auto above = [](const Seen& lower, const Seen& upper) {
    for (const GameObject* d : upper.dialogs)
      if (!Within(lower.obj, *d)) return true;
    return false;
  };
  auto moves = [&](const GameObject* o) { return moving_ && Within(o, *moving_); };
  auto related = [&](const GameObject* a, const GameObject* b) {
    return Within(a, *b) || Within(b, *a) || moves(a) != moves(b);
  };
  for (std::size_t i = 0; i < taps.size(); ++i)
    for (std::size_t j = i + 1; j < taps.size(); ++j) {
      const Seen &lower = taps[i], &upper = taps[j];
      if (related(lower.obj, upper.obj) || !Overlap(lower.rect, upper.rect) || above(lower, upper)) continue;
      faults.push_back({"tap targets overlap", {PathOf(*lower.obj), lower.rect}, {PathOf(*upper.obj), upper.rect}});
    }
  const SDL_FRect canvas{float(vp_.x), float(vp_.y), float(vp_.w), float(vp_.h)};
  for (const Seen& t : texts) {
    const SDL_FRect ink = InkRect(*t.obj);
    if (ink.w <= 0) continue;
    const SDL_FRect onCanvas = Intersect(ink, canvas);
    if (onCanvas.w <= 0 || onCanvas.h <= 0) continue;  // off screen (a far part of the map)
    const Part text{PathOf(*t.obj), ink};
    if (ink.x < t.rect.x - kSlack || ink.x + ink.w > t.rect.x + t.rect.w + kSlack || ink.y < t.rect.y - kSlack ||
        ink.y + ink.h > t.rect.y + t.rect.h + kSlack)
      faults.push_back({"text spills out of its rectangle", text, {"its rectangle", t.rect}});
    if (!moves(t.obj) && (onCanvas.w < ink.w - kSlack || onCanvas.h < ink.h - kSlack))
      faults.push_back({"text cut by the canvas edge", text, {"the canvas", canvas}});
    if (const std::string why = BadBreak(*t.obj); !why.empty())
      faults.push_back({"text breaks badly (" + why + ")", text, {"its rectangle", t.rect}});
    // A tap-taking part drawn after the text on the same layer hides it.
    for (const Seen& tap : taps)
      if (tap.order > t.order && !related(t.obj, tap.obj) && Overlap(ink, tap.rect) && !above(t, tap))
        faults.push_back({"text covered by a tap target", text, {PathOf(*tap.obj), tap.rect}});
  }
  // A plate that carries a name, cut by an edge of the canvas that nothing lets the
  // player scroll past: the start of the street, a panel run off the screen.
  for (const Seen& plate : plates_) {
    if (moves(plate.obj) || dimmed(plate)) continue;
    const SDL_FRect& r = plate.rect;
    const SDL_FRect on = Intersect(r, canvas);
    if (on.w <= 0 || on.h <= 0) continue;
    bool cut[] = {r.x<canvas.x - kSlack, r.x + r.w> canvas.x + canvas.w + kSlack,
                  r.y<canvas.y - kSlack, r.y + r.h> canvas.y + canvas.h + kSlack};
    for (const GameObject* o = plate.obj->parent(); o && o->parent(); o = o->parent()) {
      // Inside a map or a list that runs past the same edge, the player drags the plate
      // into view.
      if (!Drags(*o)) continue;
      const SDL_FRect a = PixelRectOf(*o);
      if (a.x < canvas.x - kSlack) cut[0] = false;
      if (a.x + a.w > canvas.x + canvas.w + kSlack) cut[1] = false;
      if (a.y < canvas.y - kSlack) cut[2] = false;
      if (a.y + a.h > canvas.y + canvas.h + kSlack) cut[3] = false;
    }
    if (cut[0] || cut[1] || cut[2] || cut[3])
      faults.push_back({"labelled plate cut by the canvas edge", {PathOf(*plate.obj), r}, {"the canvas", canvas}});
  }
  return faults;
}
