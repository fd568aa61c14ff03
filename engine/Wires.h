#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/Handle.h"

namespace engine {

// The references to other parts of the scene that a component needs and that the scene's
// builder sets once. A component lists each of them in Wires(); the scene checks them all
// when it is built (Scene::CheckWires), so a missing one is named at the start instead of
// being skipped, silently, at every use.
class WireCheck {
 public:
  template <class T>
  WireCheck& operator()(std::string_view field, const T* wire) {
    if (!wire) missing_.emplace_back(field);
    return *this;
  }
  template <class T>
  WireCheck& operator()(std::string_view field, const Handle<T>& wire) {
    if (!wire) missing_.emplace_back(field);
    return *this;
  }
  const std::vector<std::string>& missing() const { return missing_; }

 private:
  std::vector<std::string> missing_;
};

}  // namespace engine
