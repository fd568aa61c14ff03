#include "engine/Scene.h"

#include <fmt/format.h>

#include <algorithm>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/ParseInteger.h"
#include "engine/Wires.h"

namespace engine {

Scene::Scene(Engine& engine) : engine_(engine), root_(std::make_unique<GameObject>(*this, "")) {}

void Scene::ReportFault(std::string fault) {
  Log::Warning("scene: " + fault);
  faults_.push_back(std::move(fault));
}

std::size_t Scene::CheckWires() {
  std::size_t missing = 0;
  ForEachComponent([&](const Component& c, const GameObject& o) {
    WireCheck check;
    c.Wires(check);
    for (const std::string& field : check.missing()) {
      ReportFault(fmt::format("'{}' has {}.{} not wired", o.name, c.ComponentName(), field));
      ++missing;
    }
  });
  return missing;
}

Scene::~Scene() {
  // Components may reach other objects while going away; let them all know first.
  ForEachComponent([this](Component& c, GameObject&) { engine_.scheduler.CancelOwnedBy(&c); });
}

ObjectId ObjectTable::Add(GameObject& obj) {
  std::uint32_t index;
  if (!free_.empty()) {
    index = free_.back();
    free_.pop_back();
  } else {
    index = static_cast<std::uint32_t>(slots_.size());
    slots_.push_back({});
  }
  slots_[index].obj = &obj;
  ++live_;
  return {index, slots_[index].generation};
}

void ObjectTable::Remove(ObjectId id) {
  if (!Resolve(id)) return;
  Slot& s = slots_[id.index];
  s.obj = nullptr;
  --live_;
  // A slot whose generation would wrap is retired instead of handed out again.
  if (++s.generation != 0) free_.push_back(id.index);
}

GameObject& Scene::CreateObject(std::string name, GameObject* parent) {
  if (!parent) parent = root_.get();
  auto obj = std::make_unique<GameObject>(*this, std::move(name));
  GameObject& ref = *obj;
  obj->parent_ = parent;
  parent->children_.push_back(std::move(obj));
  ++created_;
  Reordered();
  return ref;
}

namespace {
GameObject* FindIn(GameObject& o, std::string_view name) {
  for (std::size_t i = 0; i < o.childCount(); ++i) {
    GameObject* c = o.GetChild(i);
    if (c->destroyed()) continue;
    if (c->name == name) return c;
    if (GameObject* hit = FindIn(*c, name)) return hit;
  }
  return nullptr;
}
}  // namespace

GameObject* Scene::Find(std::string_view name) const {
  return FindIn(*root_, name);
}

GameObject* Scene::FindPath(std::string_view path) const {
  if (path.empty()) return nullptr;
  GameObject* cur = nullptr;
  std::size_t start = 0;
  bool first = true;
  while (start <= path.size()) {
    std::size_t slash = path.find('/', start);
    std::string_view seg = path.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
    if (seg.empty()) return nullptr;
    if (first) {
      cur = Find(seg);
      first = false;
    } else {
      std::size_t index = 0;
      if (ParseInteger(seg, index))
        cur = cur->GetChild(index);
      else
        cur = cur->FindChild(seg);
    }
    if (!cur || cur->destroyed()) return nullptr;
    if (slash == std::string_view::npos) break;
    start = slash + 1;
  }
  return cur;
}

namespace {
void CopyInto(const GameObject& from, GameObject& to, Scene& scene) {
  to.localPosition = from.localPosition;
  to.localScale = from.localScale;
  to.SetActive(from.activeSelf());
  for (auto& c : from.components()) {
    std::unique_ptr<Component> copy = c->Clone();
    copy->awoken = false;
    copy->started = false;
    to.AddComponent(std::move(copy));
  }
  for (std::size_t i = 0; i < from.childCount(); ++i) {
    const GameObject& child = *from.GetChild(i);
    GameObject& made = scene.CreateObject(child.name, &to);
    CopyInto(child, made, scene);
  }
}
}  // namespace

GameObject& Scene::Instantiate(const GameObject& tmpl, GameObject* parent) {
  GameObject& made = CreateObject(tmpl.name, parent);
  CopyInto(tmpl, made, *this);
  // Creation steps of active copies run at once, as they would for a loaded scene. Only
  // the copy is new, so only it is walked (a grid of copies stays linear in its cells),
  // unless those steps make objects of their own.
  const std::size_t before = created_;
  std::vector<Component*> toWake;
  if (made.LiveInHierarchy())
    WalkLive(made, [&](GameObject& o) {
      for (auto& c : o.components())
        if (!c->awoken) toWake.push_back(c.get());
    });
  for (Component* c : toWake) Wake(*c);
  if (created_ != before) AwakeNew();
  return made;
}

void Scene::Destroy(GameObject* obj) {
  if (!obj || obj == root_.get() || obj->destroyed_) return;
  if (obj->LiveInHierarchy()) LeaveActive(*obj);
  obj->destroyed_ = true;
  PictureChanges::Mark();
  // Its whole subtree goes with it: nothing of it runs again, even later this frame.
  Walk(*obj, [](GameObject& o) {
    for (auto& c : o.components()) c->gone_ = true;
  });
  pendingDestroy_.push_back(obj);
}

void Scene::EnterActive(GameObject& o) {
  WalkLive(o, [this](GameObject& live) {
    for (auto& c : live.components()) Enlist(*c);
  });
}

void Scene::LeaveActive(GameObject& o) {
  WalkLive(o, [this](GameObject& live) {
    for (auto& c : live.components()) {
      c->live_ = false;
      // Its run entries go when the run lists are next tidied; waiting entries are
      // skipped when their batch runs.
      if (c->listedRun_) runStale_ = true;
    }
  });
}

void Scene::Revive(GameObject& o) {
  if (o.destroyed_) return;
  for (auto& c : o.components_) c->gone_ = false;
  for (const auto& child : o.children_) Revive(*child);
}

void Scene::Enlist(Component& c) {
  if (c.gone_) return;
  c.live_ = true;
  if (!c.awoken) {
    if (!c.queuedAwake_) {
      c.queuedAwake_ = true;
      awakeList_.push_back(&c);
    }
    return;
  }
  if (!c.steps_) return;  // nothing to start or run
  if (!c.started) {
    if (!c.queuedStart_) {
      c.queuedStart_ = true;
      startList_.push_back(&c);
    }
    return;
  }
  if (c.listedRun_ || !(c.steps_ & (Component::kUpdateStep | Component::kFixedStep))) return;
  c.listedRun_ = true;
  if ((c.steps_ & Component::kUpdateStep) && !c.updateIdle_) {
    c.listedUpdate_ = true;
    updateList_.push_back(&c);
  }
  if (c.steps_ & Component::kFixedStep) fixedList_.push_back(&c);
  runStale_ = true;
}

void Scene::UpdateIdleChanged(Component& c) {
  if (c.updateIdle_) {
    // Out at the next tidy.
    if (c.listedUpdate_) runStale_ = true;
    return;
  }
  // Back in, where it was listed to run and is not on the list still.
  if (!c.listedRun_ || c.listedUpdate_ || !(c.steps_ & Component::kUpdateStep)) return;
  c.listedUpdate_ = true;
  updateList_.push_back(&c);
  runStale_ = true;
}

void Scene::Wake(Component& c) {
  if (c.awoken) return;
  c.awoken = true;
  c.Awake();
  if (c.live_) Enlist(c);
}

void Scene::Renumber() {
  std::uint32_t next = 0;
  Walk(*root_, [&](GameObject& o) { o.order_ = next++; });
  orderStale_ = false;
}

std::uint64_t Scene::OrderKey(const Component& c) const {
  return (std::uint64_t{c.owner_->order_} << 32) | c.slot_;
}

namespace {
// A waiting component with its place in the declared order.
struct Ranked {
  int rank;
  std::uint64_t key;
  Component* c;
  bool operator<(const Ranked& o) const { return rank != o.rank ? rank < o.rank : key < o.key; }
};
}  // namespace

void Scene::AwakeNew() {
  // Objects made during a creation step are picked up by the loop below.
  while (!awakeList_.empty()) {
    std::vector<Component*> batch;
    batch.swap(awakeList_);
    if (orderStale_) Renumber();
    std::vector<Ranked> ranked;
    ranked.reserve(batch.size());
    for (Component* c : batch) {
      c->queuedAwake_ = false;
      if (c->live_ && !c->awoken) ranked.push_back({Rank(creationOrder_, c->TypeName()), OrderKey(*c), c});
    }
    std::sort(ranked.begin(), ranked.end());
    for (const Ranked& r : ranked) Wake(*r.c);
  }
}

int Scene::Rank(const std::vector<std::string>& order, std::string_view kind) {
  for (std::size_t i = 0; i < order.size(); ++i)
    if (order[i] == kind) return static_cast<int>(i);
  return static_cast<int>(order.size());
}

void Scene::StartPending() {
  // A disabled component waits here until it is enabled; a frame with only such ones
  // left does nothing more than look at them.
  auto ready = [](const Component* c) { return c->live_ && c->awoken && !c->started && c->enabled; };
  if (std::none_of(startList_.begin(), startList_.end(), ready)) return;
  startBatch_.clear();
  std::erase_if(startList_, [&](Component* c) {
    if (ready(c)) {
      startBatch_.push_back(c);
    } else if (c->live_ && c->awoken && !c->started) {
      return false;  // disabled: stays
    }
    c->queuedStart_ = false;
    return true;
  });
  if (orderStale_) Renumber();
  std::vector<Ranked> ranked;
  ranked.reserve(startBatch_.size());
  for (Component* c : startBatch_) ranked.push_back({Rank(startOrder_, c->TypeName()), OrderKey(*c), c});
  std::sort(ranked.begin(), ranked.end());
  for (const Ranked& r : ranked) {
    Component& c = *r.c;
    if (c.started || c.gone_) continue;
    c.started = true;
    c.Start();
    if (c.live_) Enlist(c);
  }
}

void Scene::TidyRunLists() {
  if (!runStale_) return;
  runStale_ = false;
  auto left = [](Component* c) {
    if (c->live_) return false;
    c->listedRun_ = false;
    return true;
  };
  std::erase_if(updateList_, [&left](Component* c) {
    const bool out = left(c) || c->updateIdle_;
    if (out) c->listedUpdate_ = false;
    return out;
  });
  std::erase_if(fixedList_, left);
  if (orderStale_) Renumber();
  auto before = [this](const Component* a, const Component* b) { return OrderKey(*a) < OrderKey(*b); };
  std::sort(updateList_.begin(), updateList_.end(), before);
  std::sort(fixedList_.begin(), fixedList_.end(), before);
}

void Scene::UpdateAll() {
  TidyRunLists();
  running_.clear();
  for (Component* c : updateList_)
    if (c->enabled) running_.push_back(c);
  for (Component* c : running_)
    if (!c->gone_) c->Update();
}

void Scene::FixedUpdateAll() {
  TidyRunLists();
  running_.clear();
  for (Component* c : fixedList_)
    if (c->enabled) running_.push_back(c);
  for (Component* c : running_)
    if (!c->gone_) c->FixedUpdate();
}

void Scene::PurgeGone() {
  auto gone = [](const Component* c) { return c->gone_; };
  std::erase_if(awakeList_, gone);
  std::erase_if(startList_, gone);
  std::erase_if(updateList_, gone);
  std::erase_if(fixedList_, gone);
}

void Scene::FlushDestroyed() {
  while (!pendingDestroy_.empty()) {
    std::vector<GameObject*> batch;
    batch.swap(pendingDestroy_);
    for (GameObject* obj : batch) {
      // Skip objects whose ancestor in this batch already took them along.
      bool gone = false;
      for (GameObject* other : batch)
        if (other != obj)
          for (GameObject* p = obj->parent(); p; p = p->parent())
            if (p == other) gone = true;
      if (gone) continue;
      Walk(*obj, [&](GameObject& o) {
        for (auto& c : o.components()) {
          if (c->awoken) c->OnDestroy();
          engine_.scheduler.CancelOwnedBy(c.get());
          // Also what was added after the destruction mark.
          c->gone_ = true;
          c->live_ = false;
        }
        engine_.events.Forget(&o);
      });
      // No list may keep a component past this point.
      PurgeGone();
      if (GameObject* parent = obj->parent()) parent->Detach(obj);
    }
  }
}

}  // namespace engine
