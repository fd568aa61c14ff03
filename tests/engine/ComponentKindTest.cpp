#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/ScrollView.h"
#include "engine/Widgets.h"

using namespace engine;

namespace {

// A class derived from a kind the front end tells apart by its tag: it is still that kind.
class FramedImage : public Image {
 public:
  float frame = 2;
};

class Plain : public ComponentOf<Plain> {
 public:
  static constexpr const char* kType = "Plain";
};

// Each kind the frame's walks look up, with its tag, and whether the lookups find it as
// itself, as a FramedImage, and as a Plain.
struct KindCase {
  std::string name;
  Component::Kind kind;
  std::function<Component&(GameObject&)> add;
  std::function<const Component*(const GameObject&)> find;
};

template <class T>
KindCase CaseOf(std::string name, Component::Kind kind) {
  return {std::move(name), kind, [](GameObject& o) -> Component& { return o.AddComponent<T>(); },
          [](const GameObject& o) -> const Component* { return o.GetComponent<T>(); }};
}

std::vector<KindCase> TaggedKinds() {
  using K = Component::Kind;
  return {CaseOf<RectTransform>("RectTransform", K::RectTransform),
          CaseOf<Image>("Image", K::Image),
          CaseOf<Text>("Text", K::Text),
          CaseOf<Button>("Button", K::Button),
          CaseOf<Slider>("Slider", K::Slider),
          CaseOf<ParticleEmitter>("ParticleEmitter", K::ParticleEmitter),
          CaseOf<DrawBounds>("DrawBounds", K::DrawBounds),
          CaseOf<ScrollView>("ScrollView", K::ScrollView)};
}

}  // namespace

TEST(ComponentKind, EachKindTheFrameLooksUpHasATagOfItsOwn) {
  std::set<Component::Kind> seen;
  for (const KindCase& c : TaggedKinds()) {
    Engine engine;
    GameObject& obj = engine.scene().CreateObject(c.name);
    const Component& added = c.add(obj);
    EXPECT_EQ(added.kind(), c.kind) << c.name;
    EXPECT_NE(added.kind(), Component::Kind::Other) << c.name;
    EXPECT_TRUE(seen.insert(added.kind()).second) << c.name << " shares its tag with another kind";
    // A copy keeps the tag.
    EXPECT_EQ(added.Clone()->kind(), c.kind) << c.name;
  }
}

TEST(ComponentKind, LookupFindsExactlyTheKindAskedFor) {
  const std::vector<KindCase> kinds = TaggedKinds();
  for (const KindCase& asked : kinds) {
    // Among all the other kinds, before and after the one asked for, it finds that one.
    Engine engine;
    GameObject& obj = engine.scene().CreateObject("all");
    obj.AddComponent<Plain>();
    const Component* wanted = nullptr;
    for (std::size_t i = 0; i < kinds.size(); ++i) {
      if (i == kinds.size() / 2) wanted = &asked.add(obj);
      if (&kinds[i] != &asked) kinds[i].add(obj);
    }
    EXPECT_EQ(asked.find(obj), wanted) << asked.name;
    // An object without it finds nothing.
    GameObject& bare = engine.scene().CreateObject("bare");
    bare.AddComponent<Plain>();
    EXPECT_EQ(asked.find(bare), nullptr) << asked.name;
  }
}

TEST(ComponentKind, ADerivedClassIsFoundAsItsKindAndAPlainBaseIsNotTheDerived) {
  Engine engine;
  GameObject& framed = engine.scene().CreateObject("framed");
  framed.AddComponent<Text>();
  FramedImage& fancy = framed.AddComponent<FramedImage>();
  EXPECT_EQ(fancy.kind(), Component::Kind::Image);
  const GameObject& readOnly = framed;
  EXPECT_EQ(framed.GetComponent<Image>(), &fancy);
  EXPECT_EQ(readOnly.GetComponent<Image>(), &fancy);
  EXPECT_EQ(framed.GetComponent<FramedImage>(), &fancy);
  EXPECT_EQ(readOnly.GetComponent<FramedImage>(), &fancy);

  // A plain Image carries the same tag, yet it is no FramedImage.
  GameObject& plain = engine.scene().CreateObject("plain");
  Image& image = plain.AddComponent<Image>();
  EXPECT_EQ(plain.GetComponent<FramedImage>(), nullptr);
  EXPECT_EQ(static_cast<const GameObject&>(plain).GetComponent<FramedImage>(), nullptr);
  EXPECT_EQ(plain.GetComponent<Image>(), &image);
  // The plain one first, the derived one after: each lookup finds its own.
  FramedImage& later = plain.AddComponent<FramedImage>();
  EXPECT_EQ(plain.GetComponent<Image>(), &image);
  EXPECT_EQ(plain.GetComponent<FramedImage>(), &later);

  // The interfaces a kind also implements are still found through it.
  GameObject& view = engine.scene().CreateObject("view");
  ScrollView& scroll = view.AddComponent<ScrollView>();
  EXPECT_EQ(view.GetComponent<DragSurface>(), &scroll);
  EXPECT_EQ(view.GetComponent<Component>(), &scroll);
  EXPECT_EQ(view.GetComponent<Plain>(), nullptr);
}
