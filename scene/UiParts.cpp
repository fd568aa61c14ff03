/*
 * Builds the game's user interface objects in the scene, from bare positioned nodes up to whole
 * dialogs. The larger parts are stacked from the smaller ones: Node makes the object and its
 * rectangle, Look paints it, Box joins the two, and buttons, dialogs and message panels are put
 * together from those. Colour or art is settled in Look, so the rest works the same with or
 * without sprites. Children are made in a fixed order, because other code here and in the callers
 * reaches them by index.
 */
#include "scene/UiParts.h"

#include "core/PanelParts.h"
#include "engine/Engine.h"
#include "engine/Widgets.h"
#include "scene/Art.h"

namespace {

using engine::Color;
using engine::GameObject;
using engine::Vec2;

// Partly transparent, so the scene behind a dialog stays visible through its backdrop.
const Color kDim{0.02f, 0.04f, 0.1f, 0.6f};
const Color kBlue{0.33f, 0.55f, 0.85f, 1};
const Color kGreen{0.3f, 0.7f, 0.35f, 1};
const Color kRed{0.8f, 0.3f, 0.3f, 1};
const Color kCounter{0.88f, 0.84f, 0.76f, 1};

}  // namespace

UiParts::UiParts(engine::Engine& engine) : scene_(engine.scene()), res_(engine.resources) {}

// Looks the canvas up by name first, so repeated calls share one object. Anchors from 0,0 to 1,1
// stretch it over the whole window.
GameObject& UiParts::Canvas() {
  if (GameObject* c = scene_.Find("MainCanvas")) return *c;
  GameObject& c = scene_.CreateObject("MainCanvas");
  auto& rt = c.AddComponent<engine::RectTransform>();
  rt.anchorMin = {0, 0};
  rt.anchorMax = {1, 1};
  return c;
}

GameObject& UiParts::Node(const std::string& name, GameObject* parent, Vec2 centre, Vec2 size) {
  GameObject& o = scene_.CreateObject(name, parent);
  auto& rt = o.AddComponent<engine::RectTransform>();
  rt.SetSize(size);
  rt.SetAnchoredPosition(centre);
  return o;
}

// The tint applies only when a sprite was found; a null name or a failed load gives the plain
// fallback colour instead.
engine::Image& UiParts::Look(GameObject& o, const char* sprite, Color fallback, Color tint) {
  auto& img = o.AddComponent<engine::Image>();
  img.sprite = sprite ? res_.LoadSprite(sprite) : nullptr;
  img.color = img.sprite ? tint : fallback;
  return img;
}

GameObject& UiParts::Box(const std::string& name, GameObject* parent, Vec2 centre, Vec2 size, Color colour,
                         const char* sprite) {
  GameObject& o = Node(name, parent, centre, size);
  Look(o, sprite, colour);
  return o;
}

// Passes the colour both as fallback and as tint, where Box leaves a loaded sprite untinted.
GameObject& UiParts::Tinted(const std::string& name, GameObject* parent, Vec2 centre, Vec2 size, Color colour,
                            const char* sprite) {
  GameObject& o = Node(name, parent, centre, size);
  Look(o, sprite, colour, colour);
  return o;
}

// Takes no size: the anchors span the parent, so the panel follows it when it is resized.
GameObject& UiParts::Fill(const std::string& name, GameObject* parent, Color colour, const char* sprite) {
  GameObject& o = scene_.CreateObject(name, parent);
  auto& rt = o.AddComponent<engine::RectTransform>();
  rt.anchorMin = {0, 0};
  rt.anchorMax = {1, 1};
  Look(o, sprite, colour);
  return o;
}

engine::Text& UiParts::Label(const std::string& name, GameObject* parent, Vec2 centre, Vec2 size, std::string text,
                             int fontSize, Color colour) {
  GameObject& o = Node(name, parent, centre, size);
  auto& t = o.AddComponent<engine::Text>();
  t.text = std::move(text);
  t.fontSize = fontSize;
  t.color = colour;
  return t;
}

GameObject& UiParts::PlainButton(const std::string& name, GameObject* parent, Vec2 centre, Vec2 size, Tone tone) {
  const char* sprite = tone == Tone::Green ? kArtButtonGreen : tone == Tone::Red ? kArtButtonRed : kArtButton;
  const Color fallback = tone == Tone::Green ? kGreen : tone == Tone::Red ? kRed : kBlue;
  GameObject& o = Box(name, parent, centre, size, fallback, sprite);
  o.AddComponent<engine::Button>();
  return o;
}

// The caption must stay the first child added here, since callers find it as child 0. Without a
// target the button is made but no listener is added.
GameObject& UiParts::ButtonObj(const std::string& name, GameObject* parent, Vec2 centre, Vec2 size, std::string caption,
                               engine::Component* target, const std::string& operation, Tone tone) {
  GameObject& o = PlainButton(name, parent, centre, size, tone);
  if (target) o.GetComponent<engine::Button>()->AddListener(*target, operation.empty() ? name : operation);
  // Captions grow with the button: small for close buttons, large for the title's Start.
  const int px = size.y < 50 ? 22 : size.y >= 80 ? 36 : 24;
  Label("Text", &o, {0, 0}, size, std::move(caption), px, kWhite).bold = true;
  return o;
}

// The centre lies 34 in from both edges and half the button is 24, which leaves a margin of 10. In
// a 640 by 330 box the centre is 286, 131.
GameObject& UiParts::CloseButton(GameObject& box, Vec2 boxSize, engine::Component& target) {
  return ButtonObj("Closes", &box, {boxSize.x / 2 - 34, boxSize.y / 2 - 34}, {48, 48}, "X", &target, {}, Tone::Red);
}

// The box must be the backdrop's first child: MessagePanel fetches it with GetChild(0).
GameObject& UiParts::Dialog(const std::string& name, GameObject* parent, Vec2 size, bool catchesTaps) {
  GameObject& backdrop = Fill(name, parent, kDim);
  backdrop.popup = true;
  if (catchesTaps) backdrop.AddComponent<engine::Button>();
  Box("Box", &backdrop, {0, 0}, size, kPanel, kArtPanel);
  return backdrop;
}

// The width leaves 70 free on either side, enough for the close button, which reaches 58 in from
// the right edge.
engine::Text& UiParts::Heading(const std::string& name, GameObject& box, Vec2 boxSize, std::string text) {
  auto& t = Label(name, &box, {0, boxSize.y / 2 - 42}, {boxSize.x - 140, 50}, std::move(text), 32);
  t.bold = true;
  return t;
}

// The text is added before the button to keep their child indices. It spans y from -50 to 140 and
// the button from -145 to -85, so the two do not overlap.
GameObject& UiParts::MessagePanel(const std::string& name, GameObject* parent, engine::Component& target) {
  // Room for five lines: a message may name a file by its whole path.
  GameObject& panel = Dialog(name, parent, {640, 330});
  GameObject& box = *panel.GetChild(0);
  Label(PartName(MessagePart::Text), &box, {0, 45}, {600, 190}, "", 26);
  ButtonObj(PartName(MessagePart::Ok), &box, {0, -115}, {180, 60}, "OK", &target, {}, Tone::Green);
  return panel;
}

// Image and text sit on the same object, so the returned text's object is the whole pill.
engine::Text& UiParts::Counter(const std::string& name, GameObject* parent, Vec2 centre, float width) {
  GameObject& o = Node(name, parent, centre, {width, 50});
  Look(o, kArtSlot, kCounter);
  auto& t = o.AddComponent<engine::Text>();
  t.text = "0 ";
  t.fontSize = 28;
  t.color = kInk;
  t.bold = true;
  return t;
}

GameObject& UiParts::Icon(const std::string& name, GameObject* parent, Vec2 centre, float size, const char* sprite,
                          Color fallback) {
  return Box(name, parent, centre, {size, size}, fallback, sprite);
}
