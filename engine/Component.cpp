/*
 * Links a component to its scene and runs its operations by name. Invoke checks the argument
 * against the operation's kind first, because the bound callables use it unchecked.
 */
#include "engine/Component.h"

#include "engine/GameObject.h"
#include "engine/Scene.h"

namespace engine {

// Needs an attached component: owner_ is null before that.
Engine& Component::engine() const {
  return owner_->scene().engine();
}

void Component::SetUpdateIdle(bool idle) {
  if (updateIdle_ == idle) return;
  updateIdle_ = idle;
  // Unattached, the component just keeps the flag.
  if (owner_) owner_->scene().UpdateIdleChanged(*this);
}

bool Component::Invoke(std::string_view name, const CallArg& arg) {
  auto it = operations_.find(name);
  if (it == operations_.end()) return false;
  const Operation& op = it->second;
  if (op.kind == ArgKind::Object && arg.object == nullptr) return false;
  // A number of 0 passes; an absent one fails.
  if (op.kind == ArgKind::Number && !arg.number) return false;
  // Copy: the operation may rebind (and so replace) itself.
  auto fn = op.fn;
  fn(*this, arg);
  return true;
}

std::optional<ArgKind> Component::OperationKind(std::string_view name) const {
  auto it = operations_.find(name);
  if (it == operations_.end()) return std::nullopt;
  return it->second.kind;
}

}  // namespace engine
