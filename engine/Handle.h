#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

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

// A scene's table of its objects behind handles: every object takes a slot when made and
// frees it when it goes; a freed slot's generation moves on before the slot is reused.
class ObjectTable {
 public:
  ObjectId Add(GameObject& obj);
  void Remove(ObjectId id);
  // The live object of `id`, or nullptr once it has been freed.
  GameObject* Resolve(ObjectId id) const {
    if (id.index == 0 || id.index >= slots_.size()) return nullptr;
    const Slot& s = slots_[id.index];
    return s.generation == id.generation ? s.obj : nullptr;
  }
  std::size_t live() const { return live_; }

 private:
  struct Slot {
    GameObject* obj = nullptr;
    std::uint32_t generation = 0;
  };
  std::vector<Slot> slots_{1};  // slot 0 is never used: a zero id is no object
  std::vector<std::uint32_t> free_;
  std::size_t live_ = 0;
};

ObjectId IdOf(const GameObject& obj);
const ObjectTable* TableOf(const GameObject& obj);

namespace detail {
inline GameObject* OwnerOf(GameObject* obj) {
  return obj;
}
template <class T>
GameObject* OwnerOf(T* component) {
  return component ? &component->gameObject() : nullptr;
}
}  // namespace detail

// What a component keeps of a scene object or of another object's component, in place of a
// pointer that could outlive it: it resolves to nothing once the object is freed (at the
// end of the frame it was destroyed in), and to the same object until then.
//
// Made from a pointer and read back as one only by name (`Handle<T>(p)`, `Resolve()`), so a
// pointer that could dangle is never kept by accident: every read resolves anew.
template <class T>
class Handle {
 public:
  Handle() = default;
  explicit Handle(T* target) : target_(target) {
    if (GameObject* owner = detail::OwnerOf(target)) {
      table_ = TableOf(*owner);
      id_ = IdOf(*owner);
    }
  }

  // The target while its object lives, else nullptr.
  T* Resolve() const { return table_ && table_->Resolve(id_) ? target_ : nullptr; }
  T* operator->() const { return Resolve(); }
  // True while the target's object lives.
  explicit operator bool() const { return Resolve() != nullptr; }
  // True when the handle was made from an object (live or not).
  bool IsSet() const { return target_ != nullptr; }
  ObjectId id() const { return id_; }

 private:
  // Compared only after the id resolved, so never read once freed.
  T* target_ = nullptr;
  const ObjectTable* table_ = nullptr;  // the scene's, which outlives its objects
  ObjectId id_;
};

using ObjectHandle = Handle<GameObject>;

}  // namespace engine
