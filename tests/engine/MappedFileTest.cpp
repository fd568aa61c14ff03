#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <string>

#include "engine/MappedFile.h"
#include "engine/Resources.h"
#include "tests/support/TempDir.h"

namespace {

// A file of `n` bytes that tell their own offset.
std::string Pattern(std::size_t n) {
  std::string s(n, '\0');
  for (std::size_t i = 0; i < n; ++i) s[i] = char(1 + (i * 7 + i / 4096) % 251);
  return s;
}

void Write(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

class MappedFileTest : public ::testing::Test {
 protected:
  std::string path() const { return dir_.File("file.bin"); }
  TempDir dir_;
};

TEST_F(MappedFileTest, ReadsAsTheFileAndStaysSoAfterItsPagesAreLetGo) {
  const std::string bytes = Pattern(5 * 4096 + 123);
  Write(path(), bytes);
  std::string problem;
  const auto file = engine::MappedFile::Open(path(), 1u << 20, problem);
  ASSERT_NE(file, nullptr) << problem;
  EXPECT_TRUE(file->bytes() == bytes);
  file->Release(file->bytes().data() + 100, 3 * 4096);
  EXPECT_TRUE(file->bytes() == bytes) << "part let go";
  file->ReleaseAll();
  EXPECT_TRUE(file->bytes() == bytes) << "all let go";
}

TEST_F(MappedFileTest, AMissingEmptyOrOverlongFileIsNotMappedAndSaysWhy) {
  std::string problem = "stale";
  EXPECT_EQ(engine::MappedFile::Open(path(), 100, problem), nullptr);
  EXPECT_EQ(problem, "") << "no file is no problem";
  Write(path(), "");
  EXPECT_EQ(engine::MappedFile::Open(path(), 100, problem), nullptr);
  EXPECT_EQ(problem, "empty");
  Write(path(), std::string(101, 'x'));
  EXPECT_EQ(engine::MappedFile::Open(path(), 100, problem), nullptr);
  EXPECT_NE(problem.find("101 bytes"), std::string::npos) << problem;
  EXPECT_EQ(engine::MappedFile::Open(dir_.path(), 100, problem), nullptr);
  EXPECT_EQ(problem, "not a regular file");
}

// The pages of the mapping in this process's memory, from its page table: all of them, or
// those of bytes [from, to) of the file.
int Resident(const engine::MappedFile& file, std::size_t from = 0, std::size_t to = SIZE_MAX) {
  const int fd = ::open("/proc/self/pagemap", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return -1;
  int n = 0;
  const auto begin = reinterpret_cast<std::uintptr_t>(file.bytes().data());
  const std::uintptr_t end = begin + std::min(to, file.bytes().size());
  for (std::uintptr_t at = begin + from; at < end; at += 4096) {
    std::uint64_t entry = 0;
    if (::pread(fd, &entry, sizeof entry, off_t(at / 4096 * sizeof entry)) == sizeof entry) n += int(entry >> 63);
  }
  ::close(fd);
  return n;
}

// Reading a few bytes brings in the pages around them too; letting those bytes go lets
// the aligned 64 KiB block around them go, whatever else it holds. (How much a read brings
// in is the system's choice: a kernel that caches the file in larger pieces may map more
// around a read than the block, so only the block is checked.)
TEST_F(MappedFileTest, LettingAPartGoLeavesNoneOfItsNeighboursInMemory) {
  Write(path(), Pattern(64 * 4096));
  std::string problem;
  const auto file = engine::MappedFile::Open(path(), 1u << 20, problem);
  ASSERT_NE(file, nullptr) << problem;
  const volatile char* bytes = file->bytes().data();
  std::uint32_t sum = 0;
  for (std::size_t at : {std::size_t(70000), std::size_t(200000)}) sum += std::uint8_t(bytes[at]);
  EXPECT_NE(sum, 0u);
  ASSERT_GT(Resident(*file), 0) << "read";
  file->Release(file->bytes().data() + 70000, 10);
  file->Release(file->bytes().data() + 199990, 20);
  // The blocks are those of the address space, where the mapping need not begin on one: the
  // bytes of the file from the start of the block around `from` to the end of the one around
  // `to` - 1.
  const auto base = reinterpret_cast<std::uintptr_t>(file->bytes().data());
  constexpr std::uintptr_t kBlock = 64u << 10;
  auto blocks = [&](std::size_t from, std::size_t to) {
    const std::uintptr_t a = std::max(base, (base + from) & ~(kBlock - 1));
    const std::uintptr_t b = std::min(base + file->bytes().size(), (base + to + kBlock - 1) & ~(kBlock - 1));
    return Resident(*file, a - base, b - base);
  };
  EXPECT_EQ(blocks(70000, 70010), 0) << "the block around byte 70000";
  EXPECT_EQ(blocks(199990, 200010), 0) << "the blocks around bytes 199990 to 200010";
  EXPECT_TRUE(file->bytes() == Pattern(64 * 4096)) << "and all still reads as the file";
}

// Cut shorter under the mapping, by whatever hand: the pages past its new end read as
// zeros instead of killing the program, and what is still in the file reads as before.
TEST_F(MappedFileTest, AFileCutShortUnderTheMappingReadsZerosPastItsEnd) {
  const std::string bytes = Pattern(6 * 4096);
  Write(path(), bytes);
  std::string problem;
  const auto file = engine::MappedFile::Open(path(), 1u << 20, problem);
  ASSERT_NE(file, nullptr) << problem;
  file->ReleaseAll();
  ASSERT_EQ(::truncate(path().c_str(), 2 * 4096), 0);
  const std::string_view seen = file->bytes();
  EXPECT_EQ(seen.substr(0, 2 * 4096), std::string_view(bytes).substr(0, 2 * 4096));
  EXPECT_EQ(seen.substr(2 * 4096).find_first_not_of('\0'), std::string_view::npos);
  // A sprite's pixels in the lost part read as see-through.
  const auto pixels = engine::Buffer<std::uint32_t>::View(
      file, reinterpret_cast<const std::uint32_t*>(file->bytes().data() + 4 * 4096), 1024);
  EXPECT_EQ(pixels[0], 0u);
  EXPECT_EQ(pixels.back(), 0u);
}

TEST(BufferTest, AViewReadsAsTheFileAndBecomesItsOwnWhenChanged) {
  TempDir dir;
  const std::string bytes = Pattern(4096);
  Write(dir.File("f"), bytes);
  std::string problem;
  auto file = engine::MappedFile::Open(dir.File("f"), 1u << 20, problem);
  ASSERT_NE(file, nullptr) << problem;
  const auto* words = reinterpret_cast<const std::uint32_t*>(file->bytes().data());
  engine::Buffer<std::uint32_t> view = engine::Buffer<std::uint32_t>::View(file, words, 1024);
  const engine::Buffer<std::uint32_t> copy = std::vector<std::uint32_t>(words, words + 1024);
  EXPECT_TRUE(view.mapped());
  EXPECT_TRUE(view == copy);
  file.reset();  // the view keeps the file mapped
  view.Release();
  EXPECT_TRUE(view == copy);
  view[3] ^= 1;  // a change makes it a copy of its own
  EXPECT_FALSE(view.mapped());
  EXPECT_FALSE(view == copy);
  EXPECT_EQ(view.size(), 1024u);
}

}  // namespace
