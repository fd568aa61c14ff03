#pragma once

#include <string>
#include <string_view>

#include "core/StoreLink.h"
#include "engine/Component.h"

class Database;
namespace engine {
class GameObject;
}

// The store-page buttons: the app's own page (which also pays the review reward while the
// review prompt shows) and the developer's page, opened in the desktop's browser.
class UrlGo : public engine::ComponentOf<UrlGo>, public StoreLink {
 public:
  static constexpr const char* kType = "UrlGo";
  static constexpr int kReviewReward = 5;

  UrlGo();

  std::string url1;
  std::string url2;
  engine::GameObject* reviewMessage = nullptr;
  Database* db = nullptr;

  void Wires(engine::WireCheck& check) const override;
  void OnClick1();
  // The update popup's button: the same page as OnClick1.
  void OpenGamePage() override { OnClick1(); }
  void OnClick2();

  // HOST + PATH + "?id=" + ID, the id percent-encoded; empty when the host or the id is
  // empty (the page is not configured).
  static std::string StorePage(std::string_view host, std::string_view path, std::string_view id);
  void SetStore(std::string_view host, std::string_view packageId, std::string_view developerId);

 private:
  void Open(const std::string& url, const char* what);
};
