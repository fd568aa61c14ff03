#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include "engine/Log.h"
#include "scene/Art.h"
#include "scene/ArtCache.h"
#include "scene/Sounds.h"
#include "tests/support/CapturedLog.h"
#include "tests/support/TempDir.h"

namespace {

namespace fs = std::filesystem;

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

void Spit(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

class ArtCacheTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    drawn_ = new engine::Resources;
    RegisterArt(*drawn_);
    RegisterSounds(*drawn_);
  }
  static void TearDownTestSuite() {
    delete drawn_;
    drawn_ = nullptr;
  }

  // Every sprite and clip of `res` equals the drawn one, pixel for pixel and sample for sample.
  static void ExpectAsDrawn(const engine::Resources& res) {
    for (const std::string& path : ArtPaths()) {
      const engine::Sprite* got = res.LoadSprite(path);
      const engine::Sprite* want = drawn_->LoadSprite(path);
      ASSERT_NE(got, nullptr) << path;
      ASSERT_NE(want, nullptr) << path;
      EXPECT_EQ(got->width, want->width) << path;
      EXPECT_EQ(got->height, want->height) << path;
      EXPECT_EQ(got->border, want->border) << path;
      EXPECT_TRUE(got->rgba == want->rgba) << path << ": the pixels differ";
    }
    for (const std::string& path : SoundPaths()) {
      const engine::AudioClip* got = res.LoadClip(path);
      const engine::AudioClip* want = drawn_->LoadClip(path);
      ASSERT_NE(got, nullptr) << path;
      ASSERT_NE(want, nullptr) << path;
      EXPECT_EQ(got->sampleRate, want->sampleRate) << path;
      EXPECT_TRUE(got->samples == want->samples) << path << ": the samples differ";
    }
  }

  // The next start finds the file bad, says so in one line that names it and `said`, and
  // draws and writes the art again.
  void ExpectDrawnAgainWithOneLine(const std::string& said) const {
    engine::Log::TakeCaptured();
    engine::Resources res;
    EXPECT_EQ(ArtCache::Register(res, folder()), ArtCache::Outcome::Written);
    ExpectAsDrawn(res);
    const auto lines = engine::Log::TakeCaptured();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find(file()), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find(said), std::string::npos) << lines[0];
  }

  std::string folder() const { return dir_.File("cache/factory-town"); }
  std::string file() const { return folder() + "/" + ArtCache::FileName(); }

  static engine::Resources* drawn_;
  TempDir dir_;
  CapturedLog log_;
};
engine::Resources* ArtCacheTest::drawn_ = nullptr;

TEST_F(ArtCacheTest, AFirstStartWritesThePicturesAndTheNextReadsTheSameBack) {
  engine::Resources first;
  EXPECT_EQ(ArtCache::Register(first, folder()), ArtCache::Outcome::Written);
  ExpectAsDrawn(first);
  EXPECT_TRUE(Slurp(file()) == ArtCache::Encode(*drawn_)) << "the file written is not the art encoded";
  struct stat st {};
  ASSERT_EQ(::stat(file().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  ASSERT_EQ(::stat(folder().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  // A file of an older key is not read again and does not stay.
  const std::string old = folder() + "/art-0123456789abcdef.bin";
  Spit(old, "old");
  engine::Log::TakeCaptured();

  engine::Resources second;
  EXPECT_EQ(ArtCache::Register(second, folder()), ArtCache::Outcome::Read);
  ExpectAsDrawn(second);
  EXPECT_TRUE(engine::Log::TakeCaptured().empty()) << "a good cache reads without a word";
  EXPECT_TRUE(fs::exists(old)) << "only a write tidies the folder";
  fs::remove(file());
  engine::Resources third;
  EXPECT_EQ(ArtCache::Register(third, folder()), ArtCache::Outcome::Written);
  EXPECT_FALSE(fs::exists(old));
  EXPECT_EQ(std::distance(fs::directory_iterator(folder()), fs::directory_iterator()), 1) << "no temporary file left";
}

TEST_F(ArtCacheTest, ADamagedOrForeignFileIsDrawnAgainWithOneLineAndRewritten) {
  engine::Resources seed;
  ASSERT_EQ(ArtCache::Register(seed, folder()), ArtCache::Outcome::Written);
  const std::string good = Slurp(file());
  ASSERT_GT(good.size(), 1000u);
  const std::string key = ArtCache::Key();
  struct Case {
    const char* name;
    std::function<std::string(std::string)> spoil;
    const char* said;  // a word the log line gives
  };
  const Case cases[] = {
      {"truncated", [](std::string b) { return b.substr(0, b.size() / 2); }, "checksum"},
      {"cut to its header", [](std::string b) { return b.substr(0, 30); }, "checksum"},
      {"a flipped bit",
       [](std::string b) {
         b[b.size() / 3] ^= 0x10;
         return b;
       },
       "checksum"},
      {"a flipped bit in the checksum",
       [](std::string b) {
         b.back() ^= 1;
         return b;
       },
       "checksum"},
      {"another key",
       [&](std::string b) {
         b.replace(8, key.size(), std::string(key.size(), '0'));
         return b;
       },
       "other generators"},
      {"someone else's file", [](std::string) { return std::string("P6\n64 64\n255\n") + std::string(500, 'x'); },
       "not an art cache"},
      {"empty", [](std::string) { return std::string(); }, "empty"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Spit(file(), c.spoil(good));
    ExpectDrawnAgainWithOneLine(c.said);
    EXPECT_TRUE(Slurp(file()) == good) << "the file is written again whole";
  }
  // A folder in the file's place is not a cache either, and is left as it is.
  fs::remove(file());
  fs::create_directory(file());
  engine::Resources res;
  EXPECT_EQ(ArtCache::Register(res, folder()), ArtCache::Outcome::Generated);
  ExpectAsDrawn(res);
  EXPECT_TRUE(fs::is_directory(file()));
}

TEST_F(ArtCacheTest, AFolderThatCannotBeWrittenStillGivesEveryPicture) {
  // A file where the cache folder's parent should be: nothing can be created under it.
  Spit(dir_.File("cache"), "a file");
  engine::Resources res;
  EXPECT_EQ(ArtCache::Register(res, folder()), ArtCache::Outcome::Generated);
  ExpectAsDrawn(res);
  const auto lines = engine::Log::TakeCaptured();
  ASSERT_FALSE(lines.empty());
  EXPECT_NE(lines.back().find("drawn at every start"), std::string::npos) << lines.back();
  engine::Resources none;
  EXPECT_EQ(ArtCache::Register(none, ""), ArtCache::Outcome::Generated) << "no folder: nothing written";
  ExpectAsDrawn(none);
}

// The pictures read from the file stay as drawn when their pages are let go (after their
// textures are made) and are read again; a file cut short under a running game costs it
// the lost pictures' pixels, never the game, and the next start draws the art again.
TEST_F(ArtCacheTest, PicturesReadFromTheFileOutliveTheirPagesAndTheFileBeingCut) {
  engine::Resources seed;
  ASSERT_EQ(ArtCache::Register(seed, folder()), ArtCache::Outcome::Written);
  engine::Resources res;
  ASSERT_EQ(ArtCache::Register(res, folder()), ArtCache::Outcome::Read);
  for (const std::string& path : ArtPaths()) res.LoadSprite(path)->rgba.Release();
  for (const std::string& path : SoundPaths()) res.LoadClip(path)->samples.Release();
  ExpectAsDrawn(res);
  ExpectAsDrawn(seed);

  ASSERT_EQ(::truncate(file().c_str(), 4096), 0);
  std::uint64_t sum = 0;
  for (const std::string& path : ArtPaths())
    for (std::uint32_t p : res.LoadSprite(path)->rgba) sum += p;
  for (const std::string& path : SoundPaths())
    for (std::int16_t v : res.LoadClip(path)->samples) sum += std::uint16_t(v);
  EXPECT_GT(sum, 0u) << "what is left of the file still reads";
  const engine::Sprite* last = res.LoadSprite(ArtPaths().back());
  EXPECT_EQ(last->rgba[last->rgba.size() / 2], 0u) << "a lost picture reads as see-through";
  ExpectDrawnAgainWithOneLine("checksum");
}

TEST_F(ArtCacheTest, AWellFormedFileWithoutEveryPictureAddsNothing) {
  std::string problem;
  engine::Resources empty, res;
  EXPECT_FALSE(ArtCache::Decode(ArtCache::Encode(empty), res, problem));
  EXPECT_FALSE(problem.empty());
  EXPECT_EQ(res.spriteCount(), 0u) << "a refused file adds nothing";
}

}  // namespace

// A program that shows nothing registers every path the drawn art has, each empty, and
// neither draws, reads nor writes a file.
TEST_F(ArtCacheTest, EmptyArtGivesEveryPathOfTheDrawnArtAndTouchesNoFile) {
  struct Reset {
    ~Reset() { ArtCache::UseEmptyArt(false); }
  } reset;
  ArtCache::UseEmptyArt(true);
  engine::Resources res;
  EXPECT_EQ(ArtCache::Register(res, folder()), ArtCache::Outcome::Empty);
  EXPECT_EQ(res.spriteCount(), drawn_->spriteCount());
  for (const std::string& path : ArtPaths()) {
    const engine::Sprite* sprite = res.LoadSprite(path);
    ASSERT_NE(sprite, nullptr) << path;
    EXPECT_TRUE(sprite->rgba.empty()) << path;
  }
  for (const std::string& path : SoundPaths()) {
    const engine::AudioClip* clip = res.LoadClip(path);
    ASSERT_NE(clip, nullptr) << path;
    EXPECT_TRUE(clip->samples.empty()) << path;
  }
  EXPECT_FALSE(fs::exists(folder()));
  ArtCache::UseEmptyArt(false);
  engine::Resources drawn;
  EXPECT_EQ(ArtCache::Register(drawn, ""), ArtCache::Outcome::Generated);
  ExpectAsDrawn(drawn);
}
