#pragma once

#include <functional>
#include <mutex>
#include <vector>

namespace engine {

// Hands work from other threads to the main thread, which runs it once per frame.
class MainThreadQueue {
 public:
  void Post(std::function<void()> fn) {
    std::lock_guard lock(mutex_);
    queue_.push_back(std::move(fn));
  }
  void RunAll() {
    std::vector<std::function<void()>> now;
    {
      std::lock_guard lock(mutex_);
      now.swap(queue_);
    }
    for (auto& fn : now) fn();
  }

 private:
  std::mutex mutex_;
  std::vector<std::function<void()>> queue_;
};

}  // namespace engine
