#pragma once

#include <string>
#include <vector>

#include "engine/Application.h"

namespace engine {

// The application without a device: reachability is set by the driver or a test, and opened
// addresses are only recorded.
class HeadlessApplication : public Application {
 public:
  // Records an http(s) address and reports success; refuses others as the desktop does.
  bool OpenURL(const std::string& url) override;
  Reachability internetReachability() const override { return reachability_; }

  void SetReachability(Reachability r) { reachability_ = r; }
  const std::vector<std::string>& openedUrls() const { return openedUrls_; }

 private:
  Reachability reachability_ = Reachability::ReachableViaLocalArea;
  std::vector<std::string> openedUrls_;
};

}  // namespace engine
