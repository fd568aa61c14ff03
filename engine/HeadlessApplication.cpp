/*
 * Stands in for a browser: accepted addresses are logged and kept in order, while refused ones
 * give a warning and are not recorded.
 */
#include "engine/HeadlessApplication.h"

#include <fmt/format.h>

#include "engine/Log.h"

namespace engine {

bool HeadlessApplication::OpenURL(const std::string& url) {
  if (!IsBrowserUrl(url)) {
    Log::Warning(fmt::format("refused to open \"{}\": only http and https addresses are opened", url));
    return false;
  }
  Log::Info(fmt::format("opening {}", url));
  openedUrls_.push_back(url);
  return true;
}

}  // namespace engine
