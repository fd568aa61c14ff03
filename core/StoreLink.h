#pragma once

// The game's own store page, which the update popup opens; the store-page buttons'
// component implements it.
class StoreLink {
 public:
  virtual void OpenGamePage() = 0;

 protected:
  ~StoreLink() = default;
};
