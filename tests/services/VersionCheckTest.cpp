// The version labels, the version page's rules and the store-page buttons.
#include <gtest/gtest.h>

#include "core/Database.h"
#include "engine/Engine.h"
#include "engine/FakeWebFetch.h"
#include "engine/HeadlessApplication.h"
#include "engine/Widgets.h"
#include "services/CVersionCheckMgr.h"
#include "services/UrlGo.h"
#include "tests/support/CapturedLog.h"

namespace {

// Feeds canned version pages to the version check and looks at the popup, the labels, the log and
// the requests made, then clicks the store buttons and reads the addresses opened. VersionWorld
// builds an engine around a fake web and a headless application, and keeps raw pointers to both so
// a test can script one and read the other. A page has to be set before the engine boots, and the
// reply is seen after a frame has run. The store tests use test mode, which keeps the check off
// the web.
constexpr const char* kPage = "http://versions.test/version";

// The check with its two labels and the popup, on a canned web and a recorded opener.
struct VersionWorld {
  explicit VersionWorld(std::string appVersion, bool testMode = false) {
    engine::Services s;
    auto web = std::make_unique<engine::FakeWebFetch>();
    // The raw pointer is taken before ownership moves into the services. The local variable hides
    // the member of the same name, hence the explicit this.
    this->web = web.get();
    s.web = std::move(web);
    auto app = std::make_unique<engine::HeadlessApplication>();
    this->app = app.get();
    // Here app is still the local owner, so the version has to be set before the move below
    // empties it.
    app->version = std::move(appVersion);
    s.app = std::move(app);
    e = std::make_unique<engine::Engine>(std::move(s));
    engine::GameObject& central = e->scene().CreateObject("GameManager");
    db = &central.AddComponent<Database>();
    check = &central.AddComponent<CVersionCheckMgr>();
    check->url = kPage;
    check->isTestMode = testMode;
    check->_textVersion = &e->scene().CreateObject("_textVersion").AddComponent<engine::Text>();
    check->_textVersion2 = &e->scene().CreateObject("_textVersion2").AddComponent<engine::Text>();
    popup = &e->scene().CreateObject("updatePopup");
    // Starts hidden, so a popup found showing can only have been opened by the check.
    popup->SetActive(false);
    check->updatePopup = popup;
    url = &central.AddComponent<UrlGo>();
    url->db = db;
    url->reviewMessage = review = &e->scene().CreateObject("reviewMessage");
    review->SetActive(false);
  }
  // Boots with the page answering `page`, and lets the reply arrive.
  void Run(const std::string& page) {
    web->Reply(kPage, page);
    e->Boot();
    e->Frame(1.0 / 60);
  }

  // Declared before the engine and so destroyed after it: the log capture is still alive while the
  // engine is torn down.
  CapturedLog log;
  std::unique_ptr<engine::Engine> e;
  engine::FakeWebFetch* web = nullptr;
  engine::HeadlessApplication* app = nullptr;
  Database* db = nullptr;
  CVersionCheckMgr* check = nullptr;
  UrlGo* url = nullptr;
  engine::GameObject* popup = nullptr;
  engine::GameObject* review = nullptr;
};

// The four parts weigh 1000, 100, 10 and 1 and are added up, so 1.0.6 is 1060 against 1050 for
// 1.0.5. A part above 9 spills over: 1.10 is 1000 + 10 * 100 = 2000. Only a strictly greater page
// number shows the popup; equal does not.
TEST(VersionCheck, APageWithANewerVersionShowsThePopup) {
  struct Case {
    const char* page;
    const char* app;
    bool popup;
  } cases[] = {
      {"version:1.0.6", "1.0.5", true},
      {"version:1.0.5", "1.0.5", false},
      {"version:1.0.4", "1.0.5", false},
      {"version:1.2", "1.1.9", true},          // 1200 > 1190
      {"version:2.0", "1.10", false},          // 1.10 weighs 2000, as 2.0 does
      {"version:1.0.6:0.0.1", "1.0.5", true},  // only the text up to the second ':'
      {"version:1.0.4:9.9.9", "1.0.5", false},
      {"v: 1 . 0 . +6 \n", "1.0.5", true},  // signs and white space around
                                            // each part
      {"version:1.0.0.1", "1.0.0", true},   // four parts
      {"version:-1", "0.0.1", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.page);
    // A fresh world for each row, because parts missing from a page keep the values of an earlier
    // check and would leak from row to row.
    VersionWorld w(c.app);
    w.Run(c.page);
    EXPECT_EQ(w.popup->activeSelf(), c.popup);
  }
}

// Most rows would count as newer if they were read leniently, so a hidden popup means the page was
// refused. For 2147483647 the part itself fits an int, but multiplying it by 1000 does not. The
// last row is a good version padded with spaces beyond kMaxPage.
TEST(VersionCheck, MalformedPagesAndVersionsEndTheCheckQuietly) {
  struct Case {
    std::string page;
    const char* app;
  } cases[] = {
      {"1.0.6", "1.0.5"},     // no ':'
      {"version:", "1.0.5"},  // an empty part
      {"version:9..1", "1.0.5"},
      {"version:9.0.0.0.1", "1.0.5"},  // five parts
      {"version:9.x", "1.0.5"},
      {"version:9 1", "1.0.5"},
      {"version:+-9", "1.0.5"},
      {"version:99999999999", "1.0.5"},  // beyond an int
      {"version:2147483647", "1.0.5"},   // a part that fits, a version number that does not
      {"version:9.0", "1.0.x"},          // the app's own version broken
      {"version:9.0" + std::string(CVersionCheckMgr::kMaxPage, ' '), "1.0.5"},
  };
  for (const Case& c : cases) {
    // Cut short because the padded page would flood the failure message.
    SCOPED_TRACE(c.page.substr(0, 40));
    VersionWorld w(c.app);
    w.Run(c.page);
    EXPECT_FALSE(w.popup->activeSelf());
    auto lines = engine::Log::TakeCaptured();
    // Searching backwards from position 0 can match only at the start of the line, so this is a
    // prefix test.
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                            [](const std::string& l) { return l.rfind("warning: version check:", 0) == 0; }));
  }
}

TEST(VersionCheck, AWebErrorIsLoggedAsAWarningWithNoPopupAndNoRetry) {
  VersionWorld w("1.0.5");
  w.web->Fail(kPage, "connection refused", true);
  w.e->Boot();
  // Ten frames leave time for a second request to show up in the count below.
  for (int i = 0; i < 10; ++i) w.e->Frame(1.0 / 60);
  EXPECT_FALSE(w.popup->activeSelf());
  EXPECT_EQ(w.web->requests().size(), 1u);
  auto lines = engine::Log::TakeCaptured();
  EXPECT_NE(std::find(lines.begin(), lines.end(), "warning: version check: connection refused"), lines.end());
}

// The page goes to the log, which a terminal may show: nothing in it may reach the
// terminal as a command (a title, a clear, a colour) or as bytes that are not text.
TEST(VersionCheck, ThePageIsLoggedWithItsControlsAndBadBytesEscaped) {
  VersionWorld w("1.0.5");
  // The zero byte is added with an explicit length, since a plain literal would end at it. The
  // bytes c2 9b are well-formed UTF-8 but encode a control character, so they must be escaped like
  // the lone ff, while the Korean text passes unchanged.
  w.Run("\x1b]0;owned\x07version:1.0.6:\xff\xc2\x9b" + std::string("\0", 1) + "서버");
  EXPECT_TRUE(w.popup->activeSelf()) << "the version is still read";
  const auto lines = engine::Log::TakeCaptured();
  EXPECT_NE(std::find(lines.begin(), lines.end(),
                      "info: version page: \\x1b]0;owned\\x07version:1.0.6:\\xff\\xc2\\x9b\\x00서버"),
            lines.end())
      << ::testing::PrintToString(lines);
}

TEST(VersionCheck, MissingPartsKeepTheValueOfTheEarlierCheck) {
  VersionWorld w("1.0.0");
  w.Run("version:1.2.3.4");
  EXPECT_EQ(w.check->version, 1234);
  EXPECT_TRUE(w.popup->activeSelf());
  // Hidden by hand, so that the last check tells whether the second page opened it again.
  w.popup->SetActive(false);
  w.web->Reply(kPage, "version:0");
  w.check->Call_PlayStoreVersionCheck();
  w.e->Frame(1.0 / 60);
  EXPECT_EQ(w.check->versionInt, (std::array<int, 4>{0, 2, 3, 4}));
  // The page gave only the first part, 0, and the rest stayed at 2, 3 and 4: 0 + 200 + 30 + 4 =
  // 234, below the 1000 of the application's 1.0.0.
  EXPECT_EQ(w.check->version, 234);
  EXPECT_EQ(w.check->version2, 1000);
  EXPECT_FALSE(w.popup->activeSelf());
}

TEST(VersionCheck, TestModeAsksNothingAndStillFillsBothLabels) {
  for (bool testMode : {true, false}) {
    SCOPED_TRACE(testMode);
    VersionWorld w("1.0.5", testMode);
    // Version 9.0 would open the popup if it were asked for, so in test mode the hidden popup
    // follows from the missing request.
    w.Run("version:9.0");
    EXPECT_EQ(w.web->requests().size(), testMode ? 0u : 1u);
    EXPECT_EQ(w.popup->activeSelf(), !testMode);
    EXPECT_EQ(w.check->_textVersion->text, "Version 1.0.5 ");
    EXPECT_EQ(w.check->_textVersion2->text, "Version 1.0.5 ");
  }
}

// Each click opens the store page, but the 5 cash comes only while the prompt is showing. The
// paying click also hides the prompt, which is why the third click leaves cash at 8.
TEST(StoreLinks, TheReviewRewardIsPaidOnceWhileThePromptShows) {
  VersionWorld w("1.0.5", true);
  w.url->SetStore("https://store.test", "town.game", "Town+Games");
  w.e->Boot();
  w.db->cash = 3;
  w.url->OnClick1();
  EXPECT_EQ(w.db->cash, 3) << "no prompt, no reward";
  w.review->SetActive(true);
  w.url->OnClick1();
  EXPECT_EQ(w.db->cash, 8);
  EXPECT_FALSE(w.review->activeSelf());
  w.url->OnClick1();
  EXPECT_EQ(w.db->cash, 8);
  w.url->OnClick2();
  EXPECT_EQ(w.app->openedUrls(), (std::vector<std::string>{"https://store.test/store/apps/details?id=town.game",
                                                           "https://store.test/store/apps/details?id=town.game",
                                                           "https://store.test/store/apps/details?id=town.game",
                                                           "https://store.test/store/apps/developer?id=Town+Games"}));
}

TEST(StoreLinks, UnsetStoreSettingsOpenNothingAndLogOneLineButStillPay) {
  VersionWorld w("1.0.5", true);
  w.url->SetStore("", "town.game", "Town+Games");
  w.e->Boot();
  // Drops whatever booting logged, so the single line counted below belongs to the click.
  engine::Log::TakeCaptured();
  w.review->SetActive(true);
  w.url->OnClick1();
  EXPECT_EQ(w.db->cash, 5);
  EXPECT_TRUE(w.app->openedUrls().empty());
  EXPECT_EQ(engine::Log::TakeCaptured().size(), 1u);
  // Now the address is set and the ids are empty: either one missing is enough to open nothing.
  w.url->SetStore("https://store.test", "", "");
  w.url->OnClick2();
  EXPECT_TRUE(w.app->openedUrls().empty());
  EXPECT_EQ(engine::Log::TakeCaptured().size(), 1u);
}

TEST(StoreLinks, TheIdIsEncodedSoItCannotChangeTheAddress) {
  struct Case {
    const char* id;
    const char* url;
  } cases[] = {
      {"town.game", "https://s.test/store/apps/details?id=town.game"},
      {"a b&c=d#e", "https://s.test/store/apps/details?id=a%20b%26c%3Dd%23e"},
      {"Town+Games", "https://s.test/store/apps/details?id=Town+Games"},
  };
  // The base ends in a slash and the path begins with one, yet the result has a single slash
  // there. A space, &, = and # are percent-encoded, so an id cannot add a parameter or a fragment;
  // + and . stay as they are.
  for (const Case& c : cases) EXPECT_EQ(UrlGo::StorePage("https://s.test/", "/store/apps/details", c.id), c.url);
}

}  // namespace
