#pragma once

#include <chrono>
#include <optional>
#include <string>

#include "engine/Application.h"
#include "engine/InterfaceWatch.h"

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
  // The answer is kept and the interfaces read again only after the kernel's notice of a
  // change (or, where it gives none, once a second): the save pass asks ten times a second.
  Reachability internetReachability() const override;

  // How often the interfaces were read so far.
  long long scans() const { return scans_; }

 private:
  // Reads the interfaces; nothing when they cannot be read.
  std::optional<Reachability> Scan() const;

  std::string opener_;
  mutable InterfaceWatch watch_;
  mutable std::optional<Reachability> known_;
  mutable std::chrono::steady_clock::time_point scannedAt_{};
  mutable long long scans_ = 0;
};

}  // namespace engine
