/*
 * Builds the two store addresses from settings and opens them on a click. SetStore has to run
 * before the buttons lead anywhere; until then an address is empty and Open only logs.
 */
#include "services/UrlGo.h"

#include <fmt/format.h>

#include <cctype>

#include "core/Database.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Wires.h"

UrlGo::UrlGo() {
  Bind("OnClick1", &UrlGo::OnClick1);
  Bind("OnClick2", &UrlGo::OnClick2);
}

// Trailing slashes of the host are dropped because the paths passed in begin with one. An id "a
// b&c" becomes "a%20b%26c", so it cannot add a second query parameter.
std::string UrlGo::StorePage(std::string_view host, std::string_view path, std::string_view id) {
  if (host.empty() || id.empty()) return {};
  while (!host.empty() && host.back() == '/') host.remove_suffix(1);
  std::string url = std::string(host) + std::string(path) + "?id=";
  for (char c : id) {
    // isalnum is undefined for negative values, which a plain char above 127 can have.
    const auto u = static_cast<unsigned char>(c);
    // '+' stays: store names write their spaces as '+'.
    if (std::isalnum(u) || c == '-' || c == '_' || c == '.' || c == '~' || c == '+')
      url += c;
    else
      url += fmt::format("%{:02X}", u);
  }
  return url;
}

void UrlGo::SetStore(std::string_view host, std::string_view packageId, std::string_view developerId) {
  url1 = StorePage(host, "/store/apps/details", packageId);
  url2 = StorePage(host, "/store/apps/developer", developerId);
}

void UrlGo::Open(const std::string& url, const char* what) {
  if (url.empty()) {
    engine::Log::Info(fmt::format("the {} is not set (store.host and its id in the settings); nothing opened", what));
    return;
  }
  // The application opens http and https addresses only, and never through a shell.
  engine().app().OpenURL(url);
}

void UrlGo::Wires(engine::WireCheck& check) const {
  check("reviewMessage", reviewMessage)("db", db);
}

void UrlGo::OnClick1() {
  Open(url1, "app's store page");
  // The visible prompt is what marks the reward as unpaid: hiding it after adding the cash makes
  // the next click pay nothing.
  if (reviewMessage->activeSelf()) {
    db->cash += kReviewReward;
    reviewMessage->SetActive(false);
  }
}

void UrlGo::OnClick2() {
  Open(url2, "developer's store page");
}
