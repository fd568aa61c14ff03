#pragma once

#include <memory>

// Lets a callback that may arrive after its component has gone find out that it has:
// capture `weak()` and test `expired()`. A copy of a component gets a token of its own.
class LifeToken {
 public:
  LifeToken() = default;
  LifeToken(const LifeToken&) {}
  LifeToken& operator=(const LifeToken&) { return *this; }
  std::weak_ptr<void> weak() const { return token_; }

 private:
  std::shared_ptr<void> token_ = std::make_shared<char>();
};
