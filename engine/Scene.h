#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/GameObject.h"

namespace engine {

class Engine;

// The object tree and the life steps of its components.
//
// Creation (Awake) runs when a component first finds itself active in the hierarchy,
// start (Start) before its first per-frame step. Start order: the scene declares an
// order of component kinds; in one batch, every component of a listed kind starts
// after all components of the kinds listed before it, and unlisted kinds start last.
// Creation follows a creation order declared the same way (unlisted kinds last, in tree
// order), for components whose creation step reads what another one's has loaded.
class Scene {
 public:
  explicit Scene(Engine& engine);
  ~Scene();

  Engine& engine() const { return engine_; }
  GameObject& root() const { return *root_; }

  GameObject& CreateObject(std::string name, GameObject* parent = nullptr);
  // The first object with that name anywhere in the tree (depth first, in child order),
  // active or not.
  GameObject* Find(std::string_view name) const;
  // Names joined by "/"; a numeric segment is a child index; the first segment is
  // found anywhere by name.
  GameObject* FindPath(std::string_view path) const;
  // A deep copy of `tmpl` (objects and components) as the last child of `parent`.
  GameObject& Instantiate(const GameObject& tmpl, GameObject* parent = nullptr);
  // Marks the object for destruction at the end of the frame.
  void Destroy(GameObject* obj);

  // The table behind handles (see Handle.h).
  ObjectTable& objects() { return objects_; }
  const ObjectTable& objects() const { return objects_; }

  void DeclareStartOrder(std::vector<std::string> kinds) { startOrder_ = std::move(kinds); }
  const std::vector<std::string>& startOrder() const { return startOrder_; }
  void DeclareCreationOrder(std::vector<std::string> kinds) { creationOrder_ = std::move(kinds); }
  const std::vector<std::string>& creationOrder() const { return creationOrder_; }

  // Life steps, called by the engine's frame.
  void AwakeNew();
  void StartPending();
  void UpdateAll();
  void FixedUpdateAll();
  void FlushDestroyed();

  // Every component of the tree in depth-first child order.
  template <class F>
  void ForEachComponent(F&& f) const {
    Walk(*root_, [&](GameObject& o) {
      for (auto& c : o.components()) f(*c, o);
    });
  }
  template <class F>
  static void Walk(GameObject& o, F&& f) {
    f(o);
    for (std::size_t i = 0; i < o.childCount(); ++i) Walk(*o.GetChild(i), f);
  }
  // The objects that are active in the hierarchy, in tree order: an inactive object's
  // subtree is skipped whole, without asking each object up its parents.
  template <class F>
  static void WalkActive(GameObject& o, F&& f) {
    if (!o.activeSelf()) return;
    f(o);
    for (const auto& child : o.children()) WalkActive(*child, f);
  }

 private:
  static int Rank(const std::vector<std::string>& order, std::string_view kind);
  // The started, enabled components of active objects, in tree order.
  void CollectRunnable(std::vector<Component*>& list) const;

  Engine& engine_;
  ObjectTable objects_;  // before root_, so the table outlives every object
  std::unique_ptr<GameObject> root_;
  std::vector<std::string> startOrder_;
  std::vector<std::string> creationOrder_;
  std::size_t created_ = 0;  // objects made so far
  std::vector<GameObject*> pendingDestroy_;
  // Reused between frames so that a steady frame allocates nothing.
  // (Creation and start steps use locals: they may nest through Instantiate, and
  // an empty vector costs nothing.)
  std::vector<Component*> updateList_, fixedList_;
};

}  // namespace engine
