#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/Component.h"
#include "engine/Drawn.h"
#include "engine/Handle.h"
#include "engine/Math.h"

namespace engine {

class Scene;

// A scene object: a name, an active flag, ordered children, a local position and
// scale, and its components. Its parent owns it; the scene's root owns the top level.
class GameObject {
 public:
  GameObject(Scene& scene, std::string name);
  ~GameObject();
  GameObject(const GameObject&) = delete;
  GameObject& operator=(const GameObject&) = delete;

  std::string name;
  Drawn<Vec3> localPosition;
  Drawn<Vec3> localScale{Vec3{1, 1, 1}};

  bool activeSelf() const { return active_; }
  // A pop-up panel: among neighbouring pop-ups it is drawn and hit in the order they were
  // last opened (the last one on top); the child order, which the game reads, stays.
  Drawn<bool> popup = false;
  // Grows each time an object is made or turns active: the later, the more recently opened.
  std::uint64_t openedAt() const { return openedAt_; }
  // Active with all its parents.
  bool activeInHierarchy() const;
  void SetActive(bool value);

  GameObject* parent() const { return parent_; }
  // Moves this object (and its subtree) to the end of `newParent`'s children;
  // nullptr puts it at the scene's top level.
  void SetParent(GameObject* newParent);
  std::size_t childCount() const { return children_.size(); }
  // nullptr when the index is out of range.
  GameObject* GetChild(std::size_t index);
  const GameObject* GetChild(std::size_t index) const;
  const std::vector<std::unique_ptr<GameObject>>& children() const { return children_; }
  // The first direct child with that name.
  GameObject* FindChild(std::string_view childName) const;
  int SiblingIndex() const;

  // World position: the parents' positions and scales applied to the local position.
  Vec3 position() const;
  void SetPosition(Vec3 world);
  Vec3 lossyScale() const;

  template <class T, class... Args>
  T& AddComponent(Args&&... args) {
    auto c = std::make_unique<T>(std::forward<Args>(args)...);
    T& ref = *c;
    AddComponent(std::move(c));
    return ref;
  }
  Component& AddComponent(std::unique_ptr<Component> c);
  // The first component that is a T. A kind with a tag of its own (Component::Kind) is
  // told by its tag, without a cast through the type's name; any other by dynamic_cast.
  template <class T>
  T* GetComponent() {
    return const_cast<T*>(static_cast<const GameObject*>(this)->GetComponent<T>());
  }
  // Through a const object, the components are const too: what only reads the scene
  // (the renderer, the driver's `show`) cannot change it.
  template <class T>
  const T* GetComponent() const {
    if constexpr (TaggedKind<T>()) {
      // The kinds it holds are known without a look at each component.
      if (!(kinds_ & KindBit(T::kKind))) return nullptr;
      for (auto& c : components_)
        if (c->kind_ == T::kKind) return static_cast<const T*>(c.get());
    } else {
      for (auto& c : components_)
        if (auto* t = dynamic_cast<const T*>(c.get())) return t;
    }
    return nullptr;
  }
  // By kind or by component name ("Factory1_2").
  Component* GetComponentByName(std::string_view componentName) const;
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
  // Its first RectTransform (as a component), found without a walk over the components.
  const Component* firstRectTransform() const { return rect_; }

  Scene& scene() const { return *scene_; }
  bool destroyed() const { return destroyed_; }
  // Its slot in the scene's table, for handles.
  ObjectId id() const { return id_; }

 private:
  friend class Scene;
  // True when T's components carry a tag of their own: T is exactly the class whose tag it is
  // (a component with that tag is a T or derives from it; a class derived from a tagged kind
  // has no tag of its own and is looked up by cast).
  template <class T>
  static constexpr bool TaggedKind() {
    if constexpr (std::is_base_of_v<ComponentOf<T>, T>)
      return ComponentOf<T>::KindOf() != Component::Kind::Other;
    else
      return false;
  }
  std::unique_ptr<GameObject> Detach(GameObject* child);
  // Active and not destroyed, with all its parents: its components are on the scene's lists.
  bool LiveInHierarchy() const;
  // Marked for destruction, itself or through a parent.
  bool Doomed() const;

  Scene* scene_;
  ObjectId id_;
  GameObject* parent_ = nullptr;
  bool active_ = true;
  bool destroyed_ = false;
  std::uint64_t openedAt_ = 0;
  std::uint32_t order_ = 0;  // its place in tree order, numbered by the scene
  std::vector<std::unique_ptr<GameObject>> children_;
  std::vector<std::unique_ptr<Component>> components_;
  // What the frame's walks ask of every object, kept as components are added (none is
  // ever taken away): the tagged kinds among them, and the first RectTransform.
  static constexpr std::uint32_t KindBit(Component::Kind k) { return 1u << static_cast<unsigned>(k); }
  std::uint32_t kinds_ = 0;
  const Component* rect_ = nullptr;
};

}  // namespace engine
