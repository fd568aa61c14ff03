#pragma once

#include <cstdint>

namespace engine {

class GameObject;
class Scene;

// A scene object's slot in its scene's table and the generation that slot had when the
// object took it. The slot's generation moves on when the object is freed, so an id of a
// freed object never finds the object that reuses its slot.
struct ObjectId {
  std::uint32_t index = 0;  // 0: no object
  std::uint32_t generation = 0;
  friend bool operator==(const ObjectId&, const ObjectId&) = default;
};

// The live object of `id` in `scene`, or nullptr once it has been freed.
GameObject* ResolveObject(const Scene* scene, ObjectId id);
ObjectId IdOf(const GameObject& obj);
Scene* SceneOf(const GameObject& obj);

namespace detail {
inline GameObject* OwnerOf(GameObject* obj) { return obj; }
template <class T>
GameObject* OwnerOf(T* component) {
  return component ? &component->gameObject() : nullptr;
}
}  // namespace detail

// What a component keeps of a scene object or of another object's component, in place of a
// pointer that could outlive it: it resolves to nothing once the object is freed (at the
// end of the frame it was destroyed in), and to the same object until then.
//
// Made implicitly from a pointer, and read back as one, so fields that used to be raw
// pointers keep their uses: every read resolves anew.
template <class T>
class Handle {
 public:
  Handle() = default;
  Handle(T* target) : target_(target) {  // NOLINT: a pointer becomes a handle where it is stored
    if (GameObject* owner = detail::OwnerOf(target)) {
      scene_ = SceneOf(*owner);
      id_ = IdOf(*owner);
    }
  }

  // The target while its object lives, else nullptr.
  T* Resolve() const { return target_ && ResolveObject(scene_, id_) ? target_ : nullptr; }
  operator T*() const { return Resolve(); }  // NOLINT
  T* operator->() const { return Resolve(); }
  // True when the handle was made from an object (live or not).
  bool IsSet() const { return target_ != nullptr; }
  ObjectId id() const { return id_; }

 private:
  // Compared only after the id resolved, so never read once freed.
  T* target_ = nullptr;
  const Scene* scene_ = nullptr;
  ObjectId id_;
};

using ObjectHandle = Handle<GameObject>;

}  // namespace engine
