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
//
// The scene keeps its lists between frames: components waiting for creation, waiting for
// start, and running (per-frame and fixed step). They change when an object enters or
// leaves the active hierarchy (SetActive, SetParent, Destroy), when a component is added
// to an active object, and as components wake and start; a frame in which nothing changed
// touches only the run lists, and an inactive subtree costs nothing. The run lists are
// kept in tree order; the waiting lists are ordered (declared order, then tree order) when
// their batch runs. Each step sees the list as it stood when the step began: a component
// activated during the per-frame steps runs from the next frame, one destroyed is skipped
// from its destruction mark on. `enabled` is read as each step begins.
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

  // A button bound to an operation its target does not have (or with an argument that does
  // not fit it), or a component whose builder left one of its wires unset, is a fault of
  // the scene: it is logged and listed here, for the start to refuse and for tests to name.
  void ReportFault(std::string fault);
  const std::vector<std::string>& faults() const { return faults_; }
  // Reports every wire of every component in the tree (active or not) that is not set;
  // returns how many.
  std::size_t CheckWires();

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

  // What the lists hold now (for tests and benchmarks).
  std::size_t runCount() const { return updateList_.size() + fixedList_.size(); }
  std::size_t waitingCount() const { return awakeList_.size() + startList_.size(); }

 private:
  std::vector<std::string> faults_;
  friend class GameObject;
  friend class Component;
  static int Rank(const std::vector<std::string>& order, std::string_view kind);
  // The part of o's subtree that is active and not destroyed, in tree order.
  template <class F>
  static void WalkLive(GameObject& o, F&& f) {
    if (!o.active_ || o.destroyed_) return;
    f(o);
    for (const auto& child : o.children_) WalkLive(*child, f);
  }
  // o has joined (or is about to leave) the active hierarchy with its live subtree.
  void EnterActive(GameObject& o);
  void LeaveActive(GameObject& o);
  // o has left a subtree marked for destruction: what is not marked itself comes back.
  void Revive(GameObject& o);
  // A live component: onto the list its next step needs.
  void Enlist(Component& c);
  // c became idle or no longer is (Component::SetUpdateIdle).
  void UpdateIdleChanged(Component& c);
  void Wake(Component& c);
  // Tree order changed (an object made or moved): renumbered before the next ordering, and
  // the picture may differ.
  void Reordered() {
    orderStale_ = runStale_ = true;
    PictureChanges::Mark();
  }
  void Renumber();
  std::uint64_t OrderKey(const Component& c) const;
  // Run lists without what has left the active hierarchy, back in tree order.
  void TidyRunLists();
  // Drops every entry of a component about to be freed.
  void PurgeGone();

  Engine& engine_;
  ObjectTable objects_;  // before root_, so the table outlives every object
  std::unique_ptr<GameObject> root_;
  std::vector<std::string> startOrder_;
  std::vector<std::string> creationOrder_;
  std::size_t created_ = 0;  // objects made so far
  std::vector<GameObject*> pendingDestroy_;
  // Waiting for creation and for start: unordered, and may hold entries that no longer
  // apply (skipped when their batch runs); a flag on the component keeps each in once.
  std::vector<Component*> awakeList_, startList_;
  // Running, in tree order: started components of live objects with that step.
  std::vector<Component*> updateList_, fixedList_;
  // The list a step runs over, and the start batch; reused so that a steady frame
  // allocates nothing. (Creation batches use locals: they may nest through Instantiate.)
  std::vector<Component*> running_, startBatch_;
  bool runStale_ = false;   // run lists joined or left since last tidied
  bool orderStale_ = true;  // objects' tree-order numbers out of date
};

}  // namespace engine
