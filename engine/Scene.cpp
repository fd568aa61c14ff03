#include "engine/Scene.h"

#include <algorithm>
#include <charconv>

#include "engine/Engine.h"

namespace engine {

Scene::Scene(Engine& engine) : engine_(engine), root_(std::make_unique<GameObject>(*this, "")) {}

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
      auto [end, ec] = std::from_chars(seg.data(), seg.data() + seg.size(), index);
      if (ec == std::errc() && end == seg.data() + seg.size())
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
  Walk(made, [&](GameObject& o) {
    if (!o.activeInHierarchy() || o.destroyed()) return;
    for (auto& c : o.components())
      if (!c->awoken) toWake.push_back(c.get());
  });
  for (Component* c : toWake) {
    if (c->awoken) continue;
    c->awoken = true;
    c->Awake();
  }
  if (created_ != before) AwakeNew();
  return made;
}

void Scene::Destroy(GameObject* obj) {
  if (!obj || obj == root_.get() || obj->destroyed_) return;
  obj->destroyed_ = true;
  pendingDestroy_.push_back(obj);
}

void Scene::AwakeNew() {
  // Objects made during a creation step are picked up by the loop below.
  bool more = true;
  while (more) {
    more = false;
    std::vector<Component*> toWake;
    WalkActive(*root_, [&](GameObject& o) {
      if (o.destroyed()) return;
      for (auto& c : o.components())
        if (!c->awoken) toWake.push_back(c.get());
    });
    if (!creationOrder_.empty())
      std::stable_sort(toWake.begin(), toWake.end(), [this](Component* a, Component* b) {
        return Rank(creationOrder_, a->TypeName()) < Rank(creationOrder_, b->TypeName());
      });
    for (Component* c : toWake) {
      if (c->awoken) continue;
      c->awoken = true;
      c->Awake();
      more = true;
    }
  }
}

int Scene::Rank(const std::vector<std::string>& order, std::string_view kind) {
  for (std::size_t i = 0; i < order.size(); ++i)
    if (order[i] == kind) return static_cast<int>(i);
  return static_cast<int>(order.size());
}

void Scene::StartPending() {
  std::vector<Component*> toStart;
  WalkActive(*root_, [&](GameObject& o) {
    if (o.destroyed()) return;
    for (auto& c : o.components())
      if (c->awoken && !c->started && c->enabled) toStart.push_back(c.get());
  });
  std::stable_sort(toStart.begin(), toStart.end(), [this](Component* a, Component* b) {
    return Rank(startOrder_, a->TypeName()) < Rank(startOrder_, b->TypeName());
  });
  for (Component* c : toStart) {
    if (c->started || c->gameObject().destroyed()) continue;
    c->started = true;
    c->Start();
  }
}

void Scene::CollectRunnable(std::vector<Component*>& list) const {
  list.clear();
  WalkActive(*root_, [&](GameObject& o) {
    if (o.destroyed()) return;
    for (auto& c : o.components())
      if (c->started && c->enabled) list.push_back(c.get());
  });
}

void Scene::UpdateAll() {
  CollectRunnable(updateList_);
  for (Component* c : updateList_)
    if (!c->gameObject().destroyed()) c->Update();
}

void Scene::FixedUpdateAll() {
  CollectRunnable(fixedList_);
  for (Component* c : fixedList_)
    if (!c->gameObject().destroyed()) c->FixedUpdate();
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
        }
        engine_.events.Forget(&o);
      });
      if (GameObject* parent = obj->parent()) parent->Detach(obj);
    }
  }
}

}  // namespace engine
