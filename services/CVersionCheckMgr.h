#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "core/LifeToken.h"
#include "engine/Component.h"

namespace engine {
class GameObject;
class Text;
}  // namespace engine

// Shows the app's version and, outside test mode, reads the version page: a newer version
// there opens the update popup. The page is outside input: anything malformed ends the
// check quietly, with a log line and no popup.
class CVersionCheckMgr : public engine::ComponentOf<CVersionCheckMgr> {
 public:
  static constexpr const char* kType = "CVersionCheckMgr";
  // Longer replies are not a version page (the web fetch caps bodies the same way).
  static constexpr std::size_t kMaxPage = 64 * 1024;

  CVersionCheckMgr();

  std::string url;
  engine::Text* _textVersion = nullptr;
  engine::Text* _textVersion2 = nullptr;
  bool isTestMode = false;
  std::array<int, 4> versionInt{};
  std::array<int, 4> versionInt2{};
  int version = 0;
  int version2 = 0;
  engine::GameObject* updatePopup = nullptr;

  void Wires(engine::WireCheck& check) const override;
  void Start() override;
  void Call_PlayStoreVersionCheck();
  // The popup's "Later" button.
  void CloseUpdatePopup();
  void PlayStoreVersionCheck();
  // The rest of the check once the reply is in; the web completion calls it.
  void CheckReply(bool ok, const std::string& body, const std::string& error);

  // Reads a dotted version of at most four parts into `parts` from index 0 upwards, each
  // part a decimal integer, optionally signed and surrounded by white space. Parts the text
  // does not have keep their value; false (parts read so far kept) on anything else.
  static bool ParseParts(std::string_view dotted, std::array<int, 4>& parts);
  // p0 x 1000 + p1 x 100 + p2 x 10 + p3; nothing when it does not fit an int.
  static std::optional<int> Number(const std::array<int, 4>& parts);
  // The text between the first ":" and the next one (or the end); nothing without a ":".
  static std::optional<std::string_view> VersionPiece(std::string_view page);

 private:
  LifeToken life_;
  bool checking_ = false;
};
