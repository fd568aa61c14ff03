// savekill: kills the real game at random moments of scripted play and checks every save it
// leaves. The play (build, queue, collect, sell) prints the stored values after every frame;
// a reference run without a kill gives every state the game passes through. After each kill:
//   - the file, as the next start finds it (its -wal replayed or its -journal rolled back),
//     passes integrity_check;
//   - it holds exactly one of the reference states, at most 16 frames (0.25 s of play and the
//     frame in flight) before the last frame the killed run reached;
//   - its values agree with each other: units made = stock + sold, and a site with queued
//     jobs has an end that has not long passed;
//   - the game starts on it again without reporting damage.
// Prints the figures and exits 1 when any kill broke a rule.
#include <fcntl.h>
#include <fmt/format.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <random>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using Clock = std::chrono::steady_clock;

constexpr int kWoodSite = 1;  // the stored lists' index of the first Wood site
constexpr int kWood = 1;      // the item id of Wood
constexpr int kMaxLostFrames = 16;

// Build (the free site is built), queue two jobs, wait for them, collect both, sell one
// unit; `cycles` times. Every command that runs a frame is followed by `save`.
std::string PlayScript(int cycles) {
  std::string s = "clock set 2026 3 1 10 0 0\n";
  auto frames = [&](int n) {
    for (int i = 0; i < n; ++i) s += "frames 1\nsave\n";
  };
  auto tap = [&](const char* path) { s += fmt::format("tap {}\nsave\n", path); };
  frames(30);
  tap("StartClick");
  for (int c = 0; c < cycles; ++c) {
    tap("Factory1_1");
    tap("factory/0/7");
    tap("factory/0/7");
    frames(9 * 60);
    tap("factory/0/5/6");
    tap("factory/0/5/7");
    frames(3);
    tap("MainCanvas/factory/0/1");
    tap("WarehouseOpen");
    tap("Slot1.1");
    tap("Selling");
    tap("warehouse/Box/Closes");
    frames(20);
  }
  return s + "quit\n";
}

struct Child {
  pid_t pid = -1;
  int out = -1;
};

Child Spawn(const std::vector<std::string>& args, const std::string& errFile) {
  Child c;
  int fds[2];
  if (::pipe(fds) != 0) return c;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  std::vector<char*> argv;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  if (posix_spawn(&c.pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) c.pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  ::close(fds[1]);
  c.out = fds[0];
  return c;
}

// Reads the child's output until EOF; with `killAt`, sends `signal` at that moment first.
// Returns the number of output lines; `text` gets them when asked for.
long Drain(Child& c, std::optional<Clock::time_point> killAt, int signal, std::string* text, int& status) {
  long lines = 0;
  char buf[65536];
  bool killed = false;
  for (;;) {
    int timeout = -1;
    if (killAt && !killed) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(*killAt - Clock::now()).count();
      if (left <= 0) {
        ::kill(c.pid, signal);
        killed = true;
      } else {
        timeout = static_cast<int>(left);
      }
    }
    pollfd p{c.out, POLLIN, 0};
    int rc = ::poll(&p, 1, timeout);
    if (rc == 0) continue;
    ssize_t n = ::read(c.out, buf, sizeof buf);
    if (n <= 0) break;
    for (ssize_t i = 0; i < n; ++i) lines += buf[i] == '\n';
    if (text) text->append(buf, static_cast<std::size_t>(n));
  }
  ::close(c.out);
  if (killAt && !killed) ::kill(c.pid, signal);  // ended before the moment came
  ::waitpid(c.pid, &status, 0);
  return lines;
}

std::vector<std::string> Split(const std::string& s, char sep) {
  std::vector<std::string> out;
  std::string part;
  std::istringstream in(s);
  while (std::getline(in, part, sep)) out.push_back(part);
  return out;
}

// Seconds since 10:00:00 of a stored end "Y,M,D,h,m,s" on the play's day; nullopt for "0,0,0,0,0,0".
std::optional<double> EndSeconds(const std::string& text) {
  auto p = Split(text, ',');
  if (p.size() != 6 || p[0] == "0") return std::nullopt;
  return (std::stoi(p[3]) - 10) * 3600.0 + std::stoi(p[4]) * 60.0 + std::stoi(p[5]);
}

// The rules a single state must keep; empty when it keeps them. `frame` dates it.
std::string Inconsistency(const json& s, long frame, int price) {
  if (!s.contains("item")) return {};
  auto items = Split(s["item"].get<std::string>(), ',');
  const int stock = items.size() > kWood ? std::stoi(items[kWood]) : 0;
  const int made = s.value("allProduction", 0), earned = s.value("allMoney", 0);
  if (price > 0 && (earned % price != 0 || made != stock + earned / price))
    return fmt::format("units made {} != stock {} + sold {}", made, stock, earned / std::max(price, 1));
  auto counts = Split(s["count"].get<std::string>(), ',');
  auto ends = Split(s["times"].get<std::string>(), '/');
  const int queued = counts.size() > kWoodSite ? std::stoi(counts[kWoodSite]) : 0;
  if (queued >= 1) {
    auto end = ends.size() > kWoodSite ? EndSeconds(ends[kWoodSite]) : std::nullopt;
    const double now = static_cast<double>(frame) / 60.0;
    // A finished job stays queued until the next 0.1 s pass; ends are whole seconds.
    if (!end || *end < now - 1.5)
      return fmt::format("{} jobs queued with the end {} at {:.2f} s", queued,
                         ends.size() > kWoodSite ? ends[kWoodSite] : "?", now);
  }
  return {};
}

// The stored values as the driver's `save` prints them; nullopt when the file holds no table.
// The kill leaves the file as the next start finds it: with a -wal to replay, or, when it
// came while a new file was switched to WAL, a hot -journal to roll back. Only a writer can
// do either, so the check reads a copy of the files (beside `path`) opened for writing, and
// the restart still meets them as they were.
std::optional<json> ReadSave(const std::string& path, std::string& integrity) {
  const std::string copy = path + ".check";
  std::error_code error;
  for (const char* suffix : {"", "-wal", "-journal", "-shm"}) fs::remove(copy + suffix, error);
  for (const char* suffix : {"", "-wal", "-journal"})
    if (fs::exists(path + suffix) && !fs::copy_file(path + suffix, copy + suffix, error)) {
      integrity = fmt::format("cannot copy {}{}: {}", path, suffix, error.message());
      return std::nullopt;
    }
  sqlite3* db = nullptr;
  if (int rc = sqlite3_open_v2(copy.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr); rc != SQLITE_OK) {
    integrity = fmt::format("cannot open: {}", db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
    sqlite3_close(db);
    return std::nullopt;
  }
  sqlite3_extended_result_codes(db, 1);
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
    integrity = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
  else
    integrity = fmt::format("cannot check: {} ({})", sqlite3_errmsg(db), sqlite3_extended_errcode(db));
  sqlite3_finalize(st);
  std::optional<json> out;
  if (sqlite3_prepare_v2(db, "SELECT key, kind, ivalue, svalue FROM prefs", -1, &st, nullptr) == SQLITE_OK) {
    json j = json::object();
    while (sqlite3_step(st) == SQLITE_ROW) {
      std::string key = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
      if (sqlite3_column_int(st, 1) == 0)
        j[key] = sqlite3_column_int(st, 2);
      else
        j[key] = reinterpret_cast<const char*>(sqlite3_column_text(st, 3));
    }
    out = j;
  }
  sqlite3_finalize(st);
  sqlite3_close(db);
  return out;
}

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

int main(int argc, char** argv) {
  std::string game, work = "savekill-work";
  int kills = 20, cycles = 6;
  unsigned seed = 1;
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string a = argv[i], v = argv[i + 1];
    if (a == "--game")
      game = v;
    else if (a == "--kills")
      kills = std::atoi(v.c_str());
    else if (a == "--seed")
      seed = static_cast<unsigned>(std::atoi(v.c_str()));
    else if (a == "--work")
      work = v;
    else if (a == "--cycles")
      cycles = std::atoi(v.c_str());
  }
  if (game.empty() || kills < 1) {
    std::fprintf(stderr, "usage: savekill --game PATH [--kills N] [--seed N] [--work DIR] [--cycles N]\n");
    return 2;
  }
  fs::remove_all(work);
  fs::create_directories(work);
  const std::string script = work + "/play.txt";
  std::ofstream(script) << PlayScript(cycles);
  auto runArgs = [&](const std::string& save) {
    return std::vector<std::string>{game, "--headless", "--seed", "1", "--save", save, "--script", script};
  };

  // The reference: every state of an uninterrupted run.
  std::string text;
  int status = 0;
  const auto t0 = Clock::now();
  Child ref = Spawn(runArgs(work + "/reference.db"), work + "/reference.err");
  Drain(ref, std::nullopt, 0, &text, status);
  const double wall = std::chrono::duration<double>(Clock::now() - t0).count();
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "savekill: the reference run failed:\n%s\n", Slurp(work + "/reference.err").c_str());
    return 1;
  }
  std::vector<json> states;
  for (const std::string& line : Split(text, '\n')) states.push_back(json::parse(line));
  const json& last = states.back();
  const int sold = last.value("allProduction", 0) - std::stoi(Split(last["item"].get<std::string>(), ',')[kWood]);
  const int price = sold > 0 ? last.value("allMoney", 0) / sold : 0;
  int failures = 0;
  auto fail = [&](const std::string& what) {
    ++failures;
    std::fprintf(stderr, "savekill: %s\n", what.c_str());
  };
  if (sold < 1 || price < 1) fail("the reference run sold nothing");
  for (std::size_t i = 0; i < states.size(); ++i)
    if (std::string why = Inconsistency(states[i], static_cast<long>(i + 1), price); !why.empty()) {
      fail(fmt::format("reference frame {}: {}", i + 1, why));
      break;
    }

  std::mt19937 random(seed);
  std::map<long, int> lostHistogram;
  int valid = 0, empty = 0, terms = 0, restarts = 0;
  long maxLost = 0;
  for (int k = 0; k < kills && failures < 5; ++k) {
    const std::string dir = fmt::format("{}/kill-{}", work, k);
    fs::create_directories(dir);
    const std::string save = dir + "/save.db";
    // One in four is a SIGTERM, which must store the very last frame.
    const bool term = k % 4 == 3;
    const int signal = term ? SIGTERM : SIGKILL;
    terms += term;
    const auto at = Clock::now() + std::chrono::microseconds(static_cast<long>(
                                       std::uniform_real_distribution<double>(0, wall * 1.05)(random) * 1e6));
    Child c = Spawn(runArgs(save), dir + "/err.txt");
    long reached = Drain(c, at, signal, nullptr, status);
    std::string integrity;
    auto stored = ReadSave(save, integrity);
    if (integrity != "ok" && fs::exists(save) && fs::file_size(save) > 0) {
      fail(fmt::format("kill {}: integrity_check says {}", k, integrity));
      continue;
    }
    long matched = -1;
    if (!stored || stored->empty()) {
      ++empty;  // killed before the first commit
      matched = 0;
    } else {
      for (long i = std::min<long>(reached + 1, static_cast<long>(states.size())); i >= 1; --i)
        if (states[static_cast<std::size_t>(i - 1)] == *stored) {
          matched = i;
          break;
        }
      if (matched < 0) {
        fail(fmt::format("kill {}: the save is none of the game's states (reached frame {})", k, reached));
        continue;
      }
      if (std::string why = Inconsistency(*stored, matched, price); !why.empty())
        fail(fmt::format("kill {}: {}", k, why));
    }
    const long lost = std::max(0L, reached - matched);
    if (std::getenv("SAVEKILL_TRACE")) std::fprintf(stderr, "kill %d: reached %ld stored %ld\n", k, reached, matched);
    const long allowed = term ? 1 : kMaxLostFrames;
    if (lost > allowed)
      fail(fmt::format("kill {}: {} frames lost ({} allowed; reached {}, stored {})", k, lost, allowed, reached,
                       matched));
    maxLost = std::max(maxLost, lost);
    ++lostHistogram[lost];
    // The game starts on what the kill left, and finds nothing to repair.
    if (fs::exists(save)) {
      const std::string restart = dir + "/restart.txt";
      std::ofstream(restart) << "frames 2\nquit\n";
      Child r = Spawn({game, "--headless", "--seed", "1", "--save", save, "--script", restart}, dir + "/restart.err");
      Drain(r, std::nullopt, 0, nullptr, status);
      std::string err = Slurp(dir + "/restart.err");
      if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || err.find("damaged") != std::string::npos)
        fail(fmt::format("kill {}: the restart failed: {}", k, err.substr(0, 400)));
      else
        ++restarts;
    }
    if (failures == 0) {
      ++valid;
      fs::remove_all(dir);
    }
  }
  std::printf("savekill: %d kills (%d SIGTERM), %d valid saves, %d before the first commit, %d restarts\n", kills,
              terms, valid, empty, restarts);
  std::printf("savekill: reference run %zu frames in %.2f s; frames lost at most %ld (%.3f s of play)\n", states.size(),
              wall, maxLost, static_cast<double>(maxLost) / 60.0);
  std::string histogram;
  for (auto [lost, n] : lostHistogram) histogram += fmt::format(" {}:{}", lost, n);
  std::printf("savekill: frames lost:count%s\n", histogram.c_str());
  if (failures == 0) fs::remove_all(work);
  return failures == 0 ? 0 : 1;
}
