/*
 * Compares the app's version with the one published on a web page and opens the update pop-up when
 * the page's is higher. A check fetches the page, cuts the version out between colons, splits it
 * at the dots and folds the parts into one number; the app's own version goes through the last two
 * steps too. Any step that fails logs a warning and ends the check with the pop-up untouched.
 */
#include "services/CVersionCheckMgr.h"

#include <fmt/format.h>

#include <cctype>
#include <limits>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/ParseInteger.h"
#include "engine/SafeText.h"
#include "engine/Widgets.h"
#include "engine/Wires.h"

namespace {

std::optional<int> ParseInt(std::string_view s) {
  int value = 0;
  if (!engine::ParseInteger(s, value, engine::IntegerText::Padded)) return std::nullopt;
  return value;
}

}  // namespace

CVersionCheckMgr::CVersionCheckMgr() {
  Bind("Call_PlayStoreVersionCheck", &CVersionCheckMgr::Call_PlayStoreVersionCheck);
  Bind("CloseUpdatePopup", &CVersionCheckMgr::CloseUpdatePopup);
}

void CVersionCheckMgr::Wires(engine::WireCheck& check) const {
  check("_textVersion", _textVersion)("_textVersion2", _textVersion2)("updatePopup", updatePopup);
}

void CVersionCheckMgr::CloseUpdatePopup() {
  updatePopup->SetActive(false);
}

// The labels show the app's own version and do not wait for the reply; test mode skips only the
// request.
void CVersionCheckMgr::Start() {
  if (!isTestMode) PlayStoreVersionCheck();
  const std::string label = "Version " + engine().app().version + " ";
  _textVersion->text = label;
  _textVersion2->text = label;
}

void CVersionCheckMgr::Call_PlayStoreVersionCheck() {
  PlayStoreVersionCheck();
}

void CVersionCheckMgr::PlayStoreVersionCheck() {
  // One request at a time: a second call while one is in flight would only repeat it.
  if (checking_) return;
  if (url.empty()) {
    engine::Log::Warning("version check: no version page address is set");
    return;
  }
  checking_ = true;
  // The reply may come after this component has gone, so the weak token is tested before any
  // member is touched. The flag is cleared before the reply is read, so a page that is refused
  // does not block a later check.
  engine().web().Get(url, [this, alive = life_.weak()](const engine::WebResult& r) {
    if (alive.expired()) return;
    checking_ = false;
    CheckReply(r.ok, r.body, r.error);
  });
}

void CVersionCheckMgr::CheckReply(bool ok, const std::string& body, const std::string& error) {
  // 2-3.
  engine::Log::Info(fmt::format("version page: {}", engine::SafeText(body)));
  if (!ok) {
    engine::Log::Warning(fmt::format("version check: {}", error));
    return;
  }
  // The length is tested before any parsing, so an oversized page costs no further work.
  if (body.size() > kMaxPage) {
    engine::Log::Warning(fmt::format("version check: the page is longer than {} bytes; ignored", kMaxPage));
    return;
  }
  // 4-5.
  auto piece = VersionPiece(body);
  if (!piece) {
    engine::Log::Warning("version check: the page has no ':' before its version; no update check");
    return;
  }
  if (!ParseParts(*piece, versionInt)) {
    engine::Log::Warning("version check: the page's version is not a dotted version of up to four numbers");
    return;
  }
  auto pageNumber = Number(versionInt);
  if (!pageNumber) {
    engine::Log::Warning("version check: the page's version is out of range");
    return;
  }
  version = *pageNumber;
  // 6.
  if (!ParseParts(engine().app().version, versionInt2)) {
    engine::Log::Warning("version check: the app's own version is not a dotted version of up to four numbers");
    return;
  }
  auto appNumber = Number(versionInt2);
  if (!appNumber) {
    engine::Log::Warning("version check: the app's own version is out of range");
    return;
  }
  version2 = *appNumber;
  // 7.
  if (version2 < version) updatePopup->SetActive(true);
}

// Returns a view into `page`, valid only as long as that text. "a:1.2.3:b" gives "1.2.3"; without
// a second colon the piece runs to the end of the page.
std::optional<std::string_view> CVersionCheckMgr::VersionPiece(std::string_view page) {
  const auto first = page.find(':');
  if (first == std::string_view::npos) return std::nullopt;
  std::string_view rest = page.substr(first + 1);
  return rest.substr(0, rest.find(':'));
}

// Takes one part per pass and succeeds at the part with no dot after it. A fifth part is refused
// before it could be written past the array. On failure the leading entries may already have been
// overwritten.
bool CVersionCheckMgr::ParseParts(std::string_view dotted, std::array<int, 4>& parts) {
  std::size_t index = 0;
  for (;;) {
    const auto dot = dotted.find('.');
    std::string_view part = dotted.substr(0, dot);
    if (index >= parts.size()) return false;
    auto value = ParseInt(part);
    if (!value) return false;
    parts[index++] = *value;
    if (dot == std::string_view::npos) return true;
    dotted.remove_prefix(dot + 1);
  }
}

std::optional<int> CVersionCheckMgr::Number(const std::array<int, 4>& parts) {
  const long long n = 1000LL * parts[0] + 100LL * parts[1] + 10LL * parts[2] + parts[3];
  if (n < std::numeric_limits<int>::min() || n > std::numeric_limits<int>::max()) return std::nullopt;
  return static_cast<int>(n);
}
