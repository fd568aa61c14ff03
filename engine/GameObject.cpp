/*
 * Keeps a scene object's tree links, active state and components in step with the lists and the
 * object table of its scene. Whatever changes whether a subtree is live (active and not destroyed,
 * with all its parents) takes it off the scene's lists before the change and puts it back after.
 * Parents own their children, so a move takes the owning pointer out of one vector and appends it
 * to another.
 */
#include "engine/GameObject.h"

#include <algorithm>
#include <atomic>

#include "engine/Scene.h"

namespace engine {

namespace {

// One counter serves all scenes and first gives 1. Relaxed order is enough: only the growing
// number matters, and no other data is published through it.
std::uint64_t NextOpening() {
  static std::atomic<std::uint64_t> counter{0};
  return counter.fetch_add(1, std::memory_order_relaxed) + 1;
}

}  // namespace

GameObject::GameObject(Scene& scene, std::string objName)
    : name(std::move(objName)), scene_(&scene), id_(scene.objects().Add(*this)), openedAt_(NextOpening()) {}

GameObject::~GameObject() {
  // Before the children and components go: none of them resolves a handle to it after.
  scene_->objects().Remove(id_);
}

ObjectId IdOf(const GameObject& obj) {
  return obj.id();
}

const ObjectTable* TableOf(const GameObject& obj) {
  return &obj.scene().objects();
}

bool GameObject::activeInHierarchy() const {
  for (const GameObject* o = this; o; o = o->parent_)
    if (!o->active_) return false;
  return true;
}

// Unlike activeInHierarchy, this also fails on a destruction mark, so an object can be active and
// yet not live.
bool GameObject::LiveInHierarchy() const {
  for (const GameObject* o = this; o; o = o->parent_)
    if (!o->active_ || o->destroyed_) return false;
  return true;
}

void GameObject::SetActive(bool value) {
  // Activating an active object changes nothing: an open pop-up keeps its opening number and its
  // place.
  if (value == active_) return;
  PictureChanges::Mark();
  if (value) openedAt_ = NextOpening();
  // The subtree joins or leaves the scene's lists only where its parents are live.
  const bool parentLive = !destroyed_ && (!parent_ || parent_->LiveInHierarchy());
  // The flag is still true here, and EnterActive below runs once it is true again, so the scene
  // sees an active object in both calls.
  if (!value && parentLive) scene_->LeaveActive(*this);
  active_ = value;
  if (value && parentLive) scene_->EnterActive(*this);
}

void GameObject::SetParent(GameObject* newParent) {
  if (!newParent) newParent = &scene_->root();
  if (newParent == parent_) {
    // Moving to the end keeps the behaviour of re-parenting to the same parent.
    auto& sib = parent_->children_;
    auto it = std::find_if(sib.begin(), sib.end(), [this](auto& c) { return c.get() == this; });
    // Children A, B, C become B, C, A when A is moved. The erased slot is already empty, so
    // nothing is destroyed.
    auto self = std::move(*it);
    sib.erase(it);
    sib.push_back(std::move(self));
    scene_->Reordered();
    return;
  }
  // The root also stops here when given nullptr, as it would become its own parent.
  for (GameObject* p = newParent; p; p = p->parent_)
    if (p == this) return;  // would make a cycle
  // This test and wasDoomed must be read before Detach, which cuts the link to the old parents.
  if (LiveInHierarchy()) scene_->LeaveActive(*this);
  const bool wasDoomed = Doomed();
  std::unique_ptr<GameObject> self = parent_->Detach(this);
  parent_ = newParent;
  newParent->children_.push_back(std::move(self));
  scene_->Reordered();
  // Taken out of a subtree marked for destruction, it stays: its components run again.
  if (wasDoomed && !Doomed()) scene_->Revive(*this);
  if (LiveInHierarchy()) scene_->EnterActive(*this);
}

bool GameObject::Doomed() const {
  for (const GameObject* o = this; o; o = o->parent_)
    if (o->destroyed_) return true;
  return false;
}

// Passes ownership to the caller: dropping the result destroys the child and its subtree. The
// scene's lists are not touched here, so a live child must leave them first.
std::unique_ptr<GameObject> GameObject::Detach(GameObject* child) {
  auto it = std::find_if(children_.begin(), children_.end(), [child](auto& c) { return c.get() == child; });
  if (it == children_.end()) return nullptr;
  auto owned = std::move(*it);
  children_.erase(it);
  owned->parent_ = nullptr;
  PictureChanges::Mark();
  return owned;
}

const GameObject* GameObject::GetChild(std::size_t index) const {
  return const_cast<GameObject*>(this)->GetChild(index);
}

GameObject* GameObject::GetChild(std::size_t index) {
  return index < children_.size() ? children_[index].get() : nullptr;
}

GameObject* GameObject::FindChild(std::string_view childName) const {
  for (auto& c : children_)
    if (c->name == childName) return c.get();
  return nullptr;
}

int GameObject::SiblingIndex() const {
  if (!parent_) return 0;
  for (std::size_t i = 0; i < parent_->children_.size(); ++i)
    if (parent_->children_[i].get() == this) return static_cast<int>(i);
  return 0;
}

// position() and SetPosition() live with the layout in Widgets.cpp.

Vec3 GameObject::lossyScale() const {
  // Multiplies axis by axis: a local x of 2 under parents of 0.5 and 3 gives 3.
  Vec3 s = localScale;
  for (const GameObject* o = parent_; o; o = o->parent_)
    s = {s.x * o->localScale->x, s.y * o->localScale->y, s.z * o->localScale->z};
  return s;
}

// A component name wins over a type name wherever it stands, since types are tried only after no
// name matched.
Component* GameObject::GetComponentByName(std::string_view componentName) const {
  for (auto& c : components_)
    if (c->ComponentName() == componentName) return c.get();
  for (auto& c : components_)
    if (c->TypeName() == componentName) return c.get();
  return nullptr;
}

Component& GameObject::AddComponent(std::unique_ptr<Component> c) {
  c->owner_ = this;
  // The size before the push is the new component's index: the third one gets 2.
  c->slot_ = static_cast<std::uint32_t>(components_.size());
  c->steps_ = c->Steps();
  components_.push_back(std::move(c));
  Component& added = *components_.back();
  kinds_ |= KindBit(added.kind());
  PictureChanges::Mark();
  if (!rect_ && added.kind() == Component::Kind::RectTransform) rect_ = &added;
  if (LiveInHierarchy()) scene_->Enlist(added);
  return added;
}

}  // namespace engine
