#include "scene/ArtCache.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <gnu/libc-version.h>
#include <limits.h>
#include <sys/uio.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <exception>
#include <filesystem>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/Folders.h"
#include "engine/Log.h"
#include "engine/MappedFile.h"
#include "scene/Art.h"
#include "scene/Sounds.h"

#ifndef FT_ART_SOURCE_HASH
#define FT_ART_SOURCE_HASH ""
#endif

namespace {

namespace fs = std::filesystem;

constexpr char kMagic[8] = {'F', 'T', 'A', 'R', 'T', 'C', 'A', '2'};
// Pixels and samples start on a multiple of this many bytes from the file's start, so a
// mapped file's pages are read in place as the words they hold.
constexpr std::size_t kAlign = 4;
constexpr std::size_t kKeyLength = 16;
// Far above the real file (a few MB): a larger one is not ours and is not read into memory.
constexpr std::size_t kMaxFile = 64u << 20;
constexpr int kMaxSide = 4096;

std::atomic<bool> emptyArt{false};

// FNV-1a: the key only has to change when its inputs do.
std::uint64_t Fnv(std::uint64_t h, std::string_view s) {
  for (unsigned char c : s) h = (h ^ c) * 0x100000001b3ull;
  return (h ^ 0xff) * 0x100000001b3ull;  // a separator, so "ab","c" differs from "a","bc"
}

// The checksum of what `crc` summed so far followed by `bytes`.
std::uint32_t CrcOn(std::uint32_t sum, std::string_view bytes) {
  uLong crc = sum;
  // zlib takes at most a uInt at once.
  for (std::size_t at = 0; at < bytes.size(); at += 1u << 30) {
    const std::size_t n = std::min<std::size_t>(bytes.size() - at, 1u << 30);
    crc = crc32(crc, reinterpret_cast<const Bytef*>(bytes.data() + at), uInt(n));
  }
  return std::uint32_t(crc);
}

std::uint32_t Crc(std::string_view bytes) {
  return CrcOn(std::uint32_t(crc32(0L, Z_NULL, 0)), bytes);
}

// The checksum of `spans` one after another, as CrcOn gives it, summed in `parts` runs of
// about equal length on as many threads and then joined. Each run goes in steps of a
// megabyte, and `summed` (which may be called on any of the threads) gets each step once
// it is summed.
template <class Summed>
std::uint32_t CrcInParts(const std::vector<std::string_view>& spans, unsigned parts, const Summed& summed) {
  constexpr std::size_t kStep = 1u << 20;
  std::size_t total = 0;
  for (const std::string_view s : spans) total += s.size();
  parts = unsigned(std::clamp<std::size_t>(total / kStep, 1, parts));
  std::vector<std::uint32_t> sums(parts, 0);
  std::vector<std::size_t> lengths(parts, 0);
  auto sum = [&](unsigned part) {
    const std::size_t from = total * part / parts, to = total * (part + 1) / parts;
    std::size_t at = 0;
    for (const std::string_view s : spans) {
      const std::size_t begin = std::max(from, at), end = std::min(to, at + s.size());
      for (std::size_t k = begin; k < end; k += kStep) {
        const std::string_view step = s.substr(k - at, std::min(kStep, end - k));
        sums[part] = CrcOn(sums[part], step);
        summed(step);
      }
      at += s.size();
    }
    lengths[part] = to - from;
  };
  {
    std::vector<std::jthread> helpers;
    helpers.reserve(parts - 1);
    for (unsigned k = 1; k < parts; ++k) helpers.emplace_back(sum, k);
    sum(0);
  }
  uLong crc = sums[0];
  for (unsigned k = 1; k < parts; ++k) crc = crc32_combine(crc, sums[k], z_off_t(lengths[k]));
  return std::uint32_t(crc);
}

// A few threads sum a file: one alone takes a few milliseconds for its megabytes.
constexpr unsigned kCrcThreads = 4;

// The `n` values that `bytes` holds: a view into `file` when it is given, else a copy.
template <class T>
engine::Buffer<T> Held(const std::shared_ptr<const engine::MappedFile>& file, std::string_view bytes, std::size_t n) {
  if (file) return engine::Buffer<T>::View(file, reinterpret_cast<const T*>(bytes.data()), n);
  std::vector<T> own(n);
  std::memcpy(own.data(), bytes.data(), n * sizeof(T));
  return own;
}

// Where the file's bytes go as they are made: `Out` has append(bytes, n), size() and
// crc() (the checksum of all appended so far).
template <class Out, class T>
void Put(Out& out, T v) {
  out.append(reinterpret_cast<const char*>(&v), sizeof v);
}

template <class Out>
void PutPath(Out& out, const std::string& path) {
  Put(out, std::uint16_t(path.size()));
  out.append(path.data(), path.size());
}

// Zeros up to the next multiple of kAlign.
template <class Out>
void PutPadding(Out& out) {
  static constexpr char kZeros[kAlign] = {};
  out.append(kZeros, (kAlign - out.size() % kAlign) % kAlign);
}

// The bytes in a string, summed at the end.
struct StringOut {
  std::string bytes;
  void append(const char* p, std::size_t n) { bytes.append(p, n); }
  std::size_t size() const { return bytes.size(); }
  std::uint32_t crc() const;
};

// The file's bytes as pieces, for a file written in one go: the pixels and samples where
// they lie, the small fields between them copied into a buffer of the pieces' own. The
// megabytes are neither copied nor summed on one thread.
class PiecesOut {
 public:
  void append(const char* p, std::size_t n);
  std::size_t size() const { return size_; }
  std::uint32_t crc() const {
    return CrcInParts(Spans(), kCrcThreads, [](std::string_view) {});
  }
  std::vector<std::string_view> Spans() const;

 private:
  // Pieces this long or longer are kept where they lie.
  static constexpr std::size_t kByReference = 256;
  struct Piece {
    const char* data;  // null: `own_` bytes from `at`
    std::size_t at, size;
  };
  std::vector<Piece> pieces_;
  std::string own_;
  std::size_t size_ = 0;
};

std::uint32_t StringOut::crc() const {
  return Crc(bytes);
}

void PiecesOut::append(const char* p, std::size_t n) {
  size_ += n;
  if (n >= kByReference) {
    pieces_.push_back({p, 0, n});
  } else if (n > 0) {
    if (pieces_.empty() || pieces_.back().data) pieces_.push_back({nullptr, own_.size(), 0});
    own_.append(p, n);
    pieces_.back().size += n;
  }
}

std::vector<std::string_view> PiecesOut::Spans() const {
  std::vector<std::string_view> spans;
  spans.reserve(pieces_.size());
  for (const Piece& piece : pieces_) spans.emplace_back(piece.data ? piece.data : own_.data() + piece.at, piece.size);
  return spans;
}

// Writes all of `iov` to `fd`: 0, or errno of the write that failed.
int WriteAll(int fd, std::vector<iovec>& iov) {
  std::size_t next = 0;
  while (next < iov.size()) {
    const ssize_t n = ::writev(fd, iov.data() + next, int(std::min<std::size_t>(iov.size() - next, IOV_MAX)));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return n < 0 ? errno : ENOSPC;
    // Past what was written, which may end inside a piece.
    for (std::size_t put = std::size_t(n); put > 0;) {
      iovec& v = iov[next];
      const std::size_t take = std::min(put, v.iov_len);
      v.iov_base = static_cast<char*>(v.iov_base) + take;
      v.iov_len -= take;
      put -= take;
      if (v.iov_len == 0) ++next;
    }
  }
  return 0;
}

// Writes `spans` one after another to `fd`, 64 KiB a call: the system caches a file in
// pieces as large as the writes that made it, and maps a whole piece at a read of any of
// its pages; in small pieces, drawing a picture maps little more than the picture. 0, or
// errno of the write that failed.
int WriteAll(int fd, const std::vector<std::string_view>& spans) {
  constexpr std::size_t kCall = 64u << 10;
  std::vector<iovec> call;
  std::size_t gathered = 0;
  for (std::string_view s : spans)
    while (!s.empty()) {
      const std::size_t take = std::min(s.size(), kCall - gathered);
      call.push_back({const_cast<char*>(s.data()), take});
      s.remove_prefix(take);
      if ((gathered += take) < kCall) continue;
      if (const int error = WriteAll(fd, call)) return error;
      call.clear();
      gathered = 0;
    }
  return WriteAll(fd, call);
}

// Reads from a byte string front to back; any read past its end fails the whole decode.
class Reader {
 public:
  // `bytes` begins `at` bytes into the file.
  Reader(std::string_view bytes, std::size_t at) : rest_(bytes), at_(at) {}
  template <class T>
  bool Get(T& v) {
    if (rest_.size() < sizeof v) return false;
    std::memcpy(&v, rest_.data(), sizeof v);
    Skip(sizeof v);
    return true;
  }
  bool Take(std::size_t n, std::string_view& out) {
    if (rest_.size() < n) return false;
    out = rest_.substr(0, n);
    Skip(n);
    return true;
  }
  // Past the zeros that bring the file's offset to a multiple of kAlign.
  bool Align() {
    std::string_view pad;
    return Take((kAlign - at_ % kAlign) % kAlign, pad) && pad.find_first_not_of('\0') == std::string_view::npos;
  }
  bool Path(const std::string& expected) {
    std::uint16_t n = 0;
    std::string_view got;
    return Get(n) && Take(n, got) && got == expected;
  }
  bool done() const { return rest_.empty(); }
  const char* next() const { return rest_.data(); }

 private:
  void Skip(std::size_t n) {
    rest_.remove_prefix(n);
    at_ += n;
  }
  std::string_view rest_;
  std::size_t at_;
};

// A file's bytes, read into a buffer that is not cleared first: the cache is megabytes
// long and every byte of it is overwritten by the read.
struct FileBytes {
  std::unique_ptr<char[]> data;
  std::size_t size = 0;
  std::string_view view() const { return {data.get(), size}; }
};

FileBytes ReadFile(const std::string& path, std::string& problem) {
  FileBytes bytes;
  const int fd = engine::OpenWholeFile(path, kMaxFile, bytes.size, problem);
  if (fd < 0) return {};
  bytes.data.reset(new char[bytes.size]);
  std::size_t got = 0;
  while (got < bytes.size) {
    const ssize_t n = ::read(fd, bytes.data.get() + got, bytes.size - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += std::size_t(n);
  }
  if (got != bytes.size) problem = fmt::format("cut short ({} of {} bytes read)", got, bytes.size);
  ::close(fd);
  if (!problem.empty()) bytes = {};
  return bytes;
}

// Writes `spans` one after another to `path` through a temporary file beside it and a
// rename, so a reader sees the old file or the whole new one. Empty on success.
std::string WriteAtomically(const fs::path& path, const std::vector<std::string_view>& spans) {
  const fs::path temp = path.string() + fmt::format(".tmp{}", ::getpid());
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return fmt::format("cannot create {}: {}", temp.string(), std::strerror(errno));
  int error = WriteAll(fd, spans);
  // No fsync: after a crash a torn file fails its checksum and is drawn anew.
  if (::close(fd) != 0 && error == 0) error = errno;
  if (error == 0 && ::rename(temp.c_str(), path.c_str()) != 0) error = errno;
  if (error != 0) {
    ::unlink(temp.c_str());
    return fmt::format("cannot write {}: {}", path.string(), std::strerror(error));
  }
  return {};
}

// Files of older keys are never read again.
void RemoveOtherKeys(const fs::path& folder, const std::string& keep) {
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(folder, ec)) {
    const std::string name = entry.path().filename().string();
    if (name != keep && name.rfind("art-", 0) == 0 && name.size() == keep.size() && name.ends_with(".bin"))
      fs::remove(entry.path(), ec);
  }
}

// The pictures and the sounds are made by a few threads side by side, each taking the next
// one not yet taken (the long music tracks first, so that no thread is left with one at the
// end); the generators share nothing. They are registered in order once all are made.
void DrawArtAndSounds(engine::Resources& res) {
  constexpr unsigned kMostThreads = 12;
  const unsigned threads = std::clamp(std::thread::hardware_concurrency(), 1u, kMostThreads);
  const std::size_t soundCount = SoundCount(), total = soundCount + ArtCount();
  std::vector<engine::AudioClip> clips(soundCount);
  std::vector<engine::Sprite> sprites(total - soundCount);
  std::atomic<std::size_t> next{0};
  std::exception_ptr failed;
  std::mutex failing;
  auto work = [&] {
    try {
      for (std::size_t i; (i = next.fetch_add(1, std::memory_order_relaxed)) < total;) {
        if (i < soundCount)
          clips[i] = MakeSound(i);
        else
          sprites[i - soundCount] = DrawArt(i - soundCount);
      }
    } catch (...) {
      next = total;
      const std::lock_guard lock(failing);
      if (!failed) failed = std::current_exception();
    }
  };
  {
    std::vector<std::jthread> helpers;
    helpers.reserve(threads - 1);
    for (unsigned k = 1; k < threads; ++k) helpers.emplace_back(work);
    work();
  }
  if (failed) std::rethrow_exception(failed);
  for (auto& s : sprites) res.AddSprite(std::move(s));
  for (auto& c : clips) res.AddClip(std::move(c));
}

}  // namespace

const std::string& ArtCache::Key() {
  static const std::string key = [] {
    std::uint64_t h = 0xcbf29ce484222325ull;
    h = Fnv(h, std::to_string(kGeneratorVersion));
    // The generators' own sources, as the build saw them, and what turns their arithmetic
    // into pixels and samples.
    h = Fnv(h, FT_ART_SOURCE_HASH);
    h = Fnv(h, __VERSION__);
    h = Fnv(h, gnu_get_libc_version());
    h = Fnv(h, fmt::format("{} {} {}", kItemIconSize, kSoundRate, sizeof(std::uint32_t)));
    for (const std::string& p : ArtPaths()) h = Fnv(h, p);
    for (const std::string& p : SoundPaths()) h = Fnv(h, p);
    return fmt::format("{:016x}", h);
  }();
  return key;
}

std::string ArtCache::FileName() {
  return "art-" + Key() + ".bin";
}

namespace {

// The whole file for the art and sounds in `res` (every path the generators add).
template <class Out>
void EncodeTo(const engine::Resources& res, Out& out) {
  const std::vector<std::string> art = ArtPaths(), sounds = SoundPaths();
  const engine::Sprite none;
  const engine::AudioClip silence;
  out.append(kMagic, sizeof kMagic);
  out.append(ArtCache::Key().data(), kKeyLength);
  Put(out, std::uint32_t(art.size()));
  Put(out, std::uint32_t(sounds.size()));
  for (const std::string& path : art) {
    const engine::Sprite* s = res.LoadSprite(path);
    if (!s) s = &none;  // encoded empty: the decode refuses it, so the art is drawn again
    PutPath(out, path);
    Put(out, std::int32_t(s->width));
    Put(out, std::int32_t(s->height));
    Put(out, std::int32_t(s->border));
    Put(out, std::uint32_t(s->rgba.size()));
    PutPadding(out);
    out.append(reinterpret_cast<const char*>(s->rgba.data()), s->rgba.size() * sizeof(std::uint32_t));
  }
  for (const std::string& path : sounds) {
    const engine::AudioClip* c = res.LoadClip(path);
    if (!c) c = &silence;
    PutPath(out, path);
    Put(out, std::int32_t(c->sampleRate));
    Put(out, std::uint32_t(c->samples.size()));
    PutPadding(out);
    out.append(reinterpret_cast<const char*>(c->samples.data()), c->samples.size() * sizeof(std::int16_t));
  }
  Put(out, out.crc());
}

}  // namespace

std::string ArtCache::Encode(const engine::Resources& res) {
  StringOut out;
  // The file's whole length first: megabytes appended to a growing string would be copied
  // at every growth.
  struct Counter {
    std::size_t n = 0;
    void append(const char*, std::size_t k) { n += k; }
    std::size_t size() const { return n; }
    std::uint32_t crc() const { return 0; }
  } length;
  EncodeTo(res, length);
  out.bytes.reserve(length.n);
  EncodeTo(res, out);
  return std::move(out.bytes);
}

namespace {

constexpr const char* kDamaged = "damaged (its checksum does not match)";

// The sprites and clips of a file's body (past its magic and key), in the generators'
// order; false, with the reason in `problem`, at the first part that is not as written.
// With a `file`, `body` lies in it and the pixels and samples are views into it; without
// one they are copied.
bool Unpack(std::string_view body, const std::shared_ptr<const engine::MappedFile>& file,
            std::vector<engine::Sprite>& sprites, std::vector<engine::AudioClip>& clips, std::string& problem) {
  const std::vector<std::string> art = ArtPaths(), sounds = SoundPaths();
  Reader in(body, sizeof kMagic + kKeyLength);
  std::uint32_t spriteCount = 0, clipCount = 0;
  if (!in.Get(spriteCount) || !in.Get(clipCount) || spriteCount != art.size() || clipCount != sounds.size()) {
    problem = "holds other pictures or sounds";
    return false;
  }
  sprites.resize(art.size());
  clips.resize(sounds.size());
  // Reading a page maps its neighbours too: those passed go again, a megabyte at a time
  // (each release costs every thread of the process a flush of its page tables' cache).
  const char* released = body.data();
  auto releasePassed = [&] {
    constexpr std::size_t kReleaseStep = 1u << 20;
    if (!file || std::size_t(in.next() - released) < kReleaseStep) return;
    file->Release(released, std::size_t(in.next() - released));
    released = in.next();
  };
  for (std::size_t i = 0; i < art.size(); ++i) {
    engine::Sprite& s = sprites[i];
    std::int32_t w = 0, h = 0, border = 0;
    std::uint32_t n = 0;
    std::string_view pixels;
    if (!in.Path(art[i]) || !in.Get(w) || !in.Get(h) || !in.Get(border) || !in.Get(n) || w <= 0 || h <= 0 ||
        w > kMaxSide || h > kMaxSide || border < 0 || std::uint64_t(n) != std::uint64_t(w) * std::uint64_t(h) ||
        !in.Align() || !in.Take(std::size_t(n) * sizeof(std::uint32_t), pixels)) {
      problem = fmt::format("its picture {} is unreadable", art[i]);
      return false;
    }
    s.path = art[i];
    s.width = w;
    s.height = h;
    s.border = border;
    s.rgba = Held<std::uint32_t>(file, pixels, n);
    releasePassed();
  }
  for (std::size_t i = 0; i < sounds.size(); ++i) {
    engine::AudioClip& c = clips[i];
    std::int32_t rate = 0;
    std::uint32_t n = 0;
    std::string_view samples;
    if (!in.Path(sounds[i]) || !in.Get(rate) || !in.Get(n) || rate <= 0 || n == 0 || !in.Align() ||
        !in.Take(std::size_t(n) * sizeof(std::int16_t), samples)) {
      problem = fmt::format("its sound {} is unreadable", sounds[i]);
      return false;
    }
    c.path = sounds[i];
    c.sampleRate = rate;
    c.samples = Held<std::int16_t>(file, samples, n);
    releasePassed();
  }
  if (!in.done()) {
    problem = "holds more than the art and sounds";
    return false;
  }
  return true;
}

// Checks `bytes` whole and, only when all is good, adds its sprites and clips to `res`:
// views into `file` when `bytes` are its, else copies.
bool DecodeInto(std::string_view bytes, const std::shared_ptr<const engine::MappedFile>& file, engine::Resources& res,
                std::string& problem) {
  if (bytes.size() < sizeof kMagic + kKeyLength + 4 || std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0) {
    problem = "not an art cache";
    return false;
  }
  if (bytes.substr(sizeof kMagic, kKeyLength) != ArtCache::Key()) {
    problem = "made by other generators";
    return false;
  }
  std::uint32_t stored = 0;
  std::memcpy(&stored, bytes.data() + bytes.size() - sizeof stored, sizeof stored);
  const std::string_view body = bytes.substr(0, bytes.size() - sizeof stored);
  // The checksum is worked out on another thread while the parts are unpacked into lists
  // of their own: nothing reaches `res` before the whole file has passed it, and a damaged
  // file is called damaged whatever part of it the unpacking stumbled on. A mapped file's
  // pages are let go once summed: they are read again when a picture is drawn.
  std::uint32_t sum = 0;
  std::vector<engine::Sprite> sprites;
  std::vector<engine::AudioClip> clips;
  bool unpacked = false;
  {
    std::jthread checking([&sum, body, &file] {
      sum = CrcInParts({body}, kCrcThreads, [&file](std::string_view step) {
        if (file) file->Release(step.data(), step.size());
      });
    });
    unpacked = Unpack(body.substr(sizeof kMagic + kKeyLength), file, sprites, clips, problem);
  }
  if (file) file->ReleaseAll();
  if (sum != stored) {
    problem = kDamaged;
    return false;
  }
  if (!unpacked) return false;
  for (auto& s : sprites) res.AddSprite(std::move(s));
  for (auto& c : clips) res.AddClip(std::move(c));
  return true;
}

// The file at `path` into `res`, mapped (or, where it cannot be mapped, read); false with
// the reason in `problem`, or with none when there is no file.
bool DecodeFile(const std::string& path, engine::Resources& res, std::string& problem) {
  if (const auto mapped = engine::MappedFile::Open(path, kMaxFile, problem))
    return DecodeInto(mapped->bytes(), mapped, res, problem);
  if (problem.empty()) return false;
  problem.clear();
  const FileBytes bytes = ReadFile(path, problem);
  return problem.empty() && bytes.size > 0 && DecodeInto(bytes.view(), nullptr, res, problem);
}

}  // namespace

bool ArtCache::Decode(std::string_view bytes, engine::Resources& res, std::string& problem) {
  return DecodeInto(bytes, nullptr, res, problem);
}

void ArtCache::UseEmptyArt(bool on) {
  emptyArt = on;
}

ArtCache::Outcome ArtCache::Register(engine::Resources& res, const std::string& folder) {
  if (emptyArt) {
    // The same paths as drawn art, so the game finds every sprite and clip it looks up.
    for (std::string& path : ArtPaths()) {
      engine::Sprite sprite;
      sprite.path = std::move(path);
      res.AddSprite(std::move(sprite));
    }
    for (std::string& path : SoundPaths()) {
      engine::AudioClip clip;
      clip.path = std::move(path);
      res.AddClip(std::move(clip));
    }
    return Outcome::Empty;
  }
  if (folder.empty()) {
    DrawArtAndSounds(res);
    return Outcome::Generated;
  }
  const fs::path file = fs::path(folder) / FileName();
  std::string problem;
  if (DecodeFile(file.string(), res, problem)) return Outcome::Read;
  // Nothing read and no problem: the file is not there yet.
  if (problem.empty())
    engine::Log::Info(fmt::format("art cache: no {} yet; drawing the art and sounds", file.string()));
  else
    engine::Log::Warning(fmt::format("art cache: {}: {}; drawing the art and sounds again", file.string(), problem));

  // Drawn aside and written; then read back from the file as at every later start, so
  // that this start too holds the pictures in the file's pages rather than its own.
  engine::Resources drawn;
  DrawArtAndSounds(drawn);
  std::string error = engine::MakePrivateFolders(folder);
  if (error.empty()) {
    PiecesOut out;
    EncodeTo(drawn, out);
    error = WriteAtomically(file, out.Spans());
  }
  if (!error.empty()) {
    engine::Log::Warning(fmt::format("art cache: {}; the art and sounds are drawn at every start", error));
    res.Take(std::move(drawn));
    return Outcome::Generated;
  }
  RemoveOtherKeys(folder, FileName());
  if (!DecodeFile(file.string(), res, problem)) {
    // Changed under us since it was written: what was drawn is as good.
    engine::Log::Warning(fmt::format("art cache: {}: {} just after it was written", file.string(), problem));
    res.Take(std::move(drawn));
  }
  return Outcome::Written;
}
