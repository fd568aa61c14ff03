#pragma once

#include <string>

#include "engine/Math.h"

namespace engine {
class Component;
class Engine;
class GameObject;
class Image;
class Resources;
class Scene;
class Text;
}  // namespace engine

// The scene's building blocks, in the game's look (the sprites of scene/Art.h, 9-slice
// panels and buttons). Each call makes one named object under `parent`; where the art
// is not registered (scene tests run without it) plain colours stand in.
class UiParts {
 public:
  enum class Tone { Blue, Green, Red };

  static constexpr engine::Color kWhite{1, 1, 1, 1};
  // Black, as the game paints the warehouse labels when the warehouse is not full.
  static constexpr engine::Color kInk{0, 0, 0, 1};
  // Stand-in of the panel sprite.
  static constexpr engine::Color kPanel{0.93f, 0.9f, 0.82f, 1};

  explicit UiParts(engine::Engine& engine);

  engine::Scene& scene() const { return scene_; }
  engine::Resources& resources() const { return res_; }

  // "MainCanvas", made stretched over the window when the scene has none yet.
  engine::GameObject& Canvas();
  // An object with a RectTransform of `size` centred on `centre`.
  engine::GameObject& Node(const std::string& name, engine::GameObject* parent, engine::Vec2 centre, engine::Vec2 size);
  // An image of a registered sprite in `tint`, or a plain `fallback` colour without the art.
  engine::Image& Look(engine::GameObject& o, const char* sprite, engine::Color fallback, engine::Color tint = kWhite);
  engine::GameObject& Box(const std::string& name, engine::GameObject* parent, engine::Vec2 centre, engine::Vec2 size,
                          engine::Color colour, const char* sprite = nullptr);
  // A box whose sprite is drawn in `colour` (warehouse cells, guide panels, frames).
  engine::GameObject& Tinted(const std::string& name, engine::GameObject* parent, engine::Vec2 centre,
                             engine::Vec2 size, engine::Color colour, const char* sprite);
  // A panel that fills its parent.
  engine::GameObject& Fill(const std::string& name, engine::GameObject* parent, engine::Color colour,
                           const char* sprite = nullptr);
  engine::Text& Label(const std::string& name, engine::GameObject* parent, engine::Vec2 centre, engine::Vec2 size,
                      std::string text, int fontSize = 28, engine::Color colour = kInk);
  // A button whose child 0 is its caption "Text"; bound to `operation` (its own name
  // when empty) of `target` when a target is given.
  engine::GameObject& ButtonObj(const std::string& name, engine::GameObject* parent, engine::Vec2 centre,
                                engine::Vec2 size, std::string caption, engine::Component* target = nullptr,
                                const std::string& operation = {}, Tone tone = Tone::Blue);
  // A button without a caption child, for callers that put their own texts in it.
  engine::GameObject& PlainButton(const std::string& name, engine::GameObject* parent, engine::Vec2 centre,
                                  engine::Vec2 size, Tone tone = Tone::Blue);
  // The round close button "Closes" in a dialog box's top right corner.
  engine::GameObject& CloseButton(engine::GameObject& box, engine::Vec2 boxSize, engine::Component& target);
  // A modal dialog: a dim backdrop over the town with a "Box" centred on it as child 0;
  // a pop-up, so the one opened last is drawn and hit above the others.
  // A backdrop that `catchesTaps` is a button itself, so a tap beside the box reaches
  // nothing behind it.
  engine::GameObject& Dialog(const std::string& name, engine::GameObject* parent, engine::Vec2 size,
                             bool catchesTaps = false);
  // A dialog's title along the top of its box.
  engine::Text& Heading(const std::string& name, engine::GameObject& box, engine::Vec2 boxSize, std::string text);
  // A message dialog: its box's child 0 is the text a refusal writes, child 1 the OK
  // button "Closes" bound to `target`.
  engine::GameObject& MessagePanel(const std::string& name, engine::GameObject* parent, engine::Component& target);
  // One counter of the top bar: a light pill holding the value.
  engine::Text& Counter(const std::string& name, engine::GameObject* parent, engine::Vec2 centre, float width);
  engine::GameObject& Icon(const std::string& name, engine::GameObject* parent, engine::Vec2 centre, float size,
                           const char* sprite, engine::Color fallback);

 private:
  engine::Scene& scene_;
  engine::Resources& res_;
};
