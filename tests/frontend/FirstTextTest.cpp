#include <gtest/gtest.h>

#include <thread>

#include "frontend/FirstText.h"
#include "frontend/Viewport.h"
#include "tests/frontend/SoftCanvas.h"

namespace {

// The words a loader draws for the window (on its own thread, as the window's start does)
// make the very picture the window's renderer draws without them: adopted where their size
// matches what is drawn, and left unused where it does not (a window that opened at
// another size than the one asked for), and then freed.
TEST(FirstText, AdoptedWordsDrawTheSamePictureAsWordsDrawnByTheRenderer) {
  ScriptedGame game;
  game.Play("frames 2");
  const engine::Engine& e = game.engine();
  SoftCanvas plain(1280, 720);
  plain.renderer->Draw(e, 0);
  struct Case {
    const char* name;
    int askedW, askedH;
    bool used;
  } cases[] = {{"the size asked for", 1280, 720, true}, {"another size", 1920, 1080, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<frontend::TextCache> words;
    std::thread loader([&] {
      words = frontend::PrepareText(e.scene().root(), frontend::FitCanvas(c.askedW, c.askedH, engine::CanvasSize()));
    });
    loader.join();
    ASSERT_TRUE(words);
    ASSERT_GT(words->prepared(), 5u) << "the title's words";
    SoftCanvas adopting(1280, 720);
    frontend::TextCache& cache = adopting.renderer->text();
    cache.Adopt(*words);
    EXPECT_EQ(words->prepared(), 0u);
    const std::size_t adopted = cache.prepared();
    adopting.renderer->Draw(e, 0);
    if (c.used)
      EXPECT_LT(cache.prepared(), adopted) << "the drawn words were taken from the adopted ones";
    else
      EXPECT_EQ(cache.prepared(), adopted);
    int differing = 0;
    for (int y = 0; y < 720; ++y)
      for (int x = 0; x < 1280; ++x) {
        const std::uint32_t a = plain.At(x, y), b = adopting.At(x, y);
        for (int shift = 0; shift < 32; shift += 8)
          if (std::abs(int((a >> shift) & 255u) - int((b >> shift) & 255u)) > 6) {
            ++differing;
            break;
          }
      }
    EXPECT_EQ(differing, 0);
    // What was adopted and never drawn goes at the cache's next clearing, not with the window.
    cache.EvictOld(60);
    EXPECT_EQ(cache.prepared(), 0u);
  }
}

// The words prepared while the game loads are every word of the window's first frame: the
// texts under the title's opaque picture are not drawn, and the banner's are among them.
TEST(FirstText, TheFirstFrameDrawsNoWordOfItsOwn) {
  ScriptedGame game;
  const engine::Engine& e = game.engine();
  ASSERT_TRUE(e.ads().bannerShown()) << "the banner shows from the start";
  std::unique_ptr<frontend::TextCache> words = frontend::PrepareText(
      e.scene().root(), frontend::FitCanvas(1280, 720, engine::CanvasSize()), 720, e.app().screenDpi);
  game.Play("frames 1");
  SoftCanvas canvas(1280, 720);
  canvas.renderer->text().Adopt(*words);
  canvas.renderer->Draw(e, 0);
  EXPECT_EQ(canvas.renderer->text().drawnHere(), 0u);
  // Past the title, the town's words are the renderer's own.
  game.Play("tap StartClick\nframes 2");
  canvas.renderer->Draw(e, 1);
  EXPECT_GT(canvas.renderer->text().drawnHere(), 0u);
}

}  // namespace
