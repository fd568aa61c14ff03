#pragma once

#include <string>

#include "engine/Application.h"

namespace engine {

// The application on a Linux desktop: the browser through xdg-open, reachability from the
// network interfaces.
class DesktopApplication : public Application {
 public:
  // `opener` is the program that receives the address as its one argument; tests point it
  // at a recording script.
  explicit DesktopApplication(std::string opener = "xdg-open");

  // Starts the opener without a shell (the address is one argv element), with its standard
  // streams on /dev/null, and does not wait for it. False for an address that is not http(s)
  // or when the opener cannot be started.
  bool OpenURL(const std::string& url) override;

  // ReachableViaLocalArea while some non-loopback interface with an address is up and
  // running, NotReachable otherwise. A clock endpoint on loopback answers either way, so a
  // machine without a network still fetches from the bundled local clock.
  Reachability internetReachability() const override;

 private:
  std::string opener_;
};

}  // namespace engine
