#pragma once

#include <string>
#include <string_view>

namespace engine {

enum class Reachability { NotReachable, ReachableViaCarrier, ReachableViaLocalArea };

// What the game sees of the program and the device.
class Application {
 public:
  virtual ~Application() = default;
  virtual void Quit() { quitRequested = true; }
  // Opens the address in the browser; false when it could not be handed over.
  virtual bool OpenURL(const std::string& url) = 0;
  virtual Reachability internetReachability() const = 0;
  virtual void SetKeepAwake(bool on) { keepAwake = on; }

  std::string version = "1.0.0";
  int targetFrameRate = 60;
  bool keepAwake = false;
  float screenDpi = 96.0f;
  int screenHeight = 720;
  bool quitRequested = false;
};

// True for an http:// or https:// address (scheme in any case) with a host and no control
// characters: the only addresses OpenURL hands to the browser.
bool IsBrowserUrl(std::string_view url);

}  // namespace engine
