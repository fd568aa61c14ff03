#pragma once

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/ScriptReader.h"
#include "engine/Engine.h"

// What the driver's commands reach beyond the engine itself; the wiring fills them.
// A hook left empty makes its command an error ("... is not available").
struct DriverHooks {
  std::function<void(int y, int mo, int d, int h, int mi, int s)> clockSet;
  std::function<void(long long seconds)> clockAdd;
  std::function<void()> clockFail;
  std::function<void(const std::string& text)> clockRaw;
  std::function<void(bool on)> net;
  std::function<void(const std::string& url, const std::string& text)> webReply;
  std::function<void(const std::string& url)> webFail;
  // `ad WHAT [MESSAGE]`; returns an error text, empty on success.
  std::function<std::string(const std::vector<std::string>& args)> ad;
  std::function<nlohmann::json()> state;
  // Writes a PNG of the current frame; returns an error text, empty on success.
  std::function<std::string(const std::string& path)> shot;
  // The same at another window size (`shot FILE WIDTH HEIGHT`), to check the letterboxing.
  std::function<std::string(const std::string& path, int width, int height)> shotSized;
};

// Runs the game without a window from a script of commands, one per line.
class HeadlessDriver {
 public:
  static constexpr double kFrame = 1.0 / 60.0;

  HeadlessDriver(engine::Engine& engine, DriverHooks hooks, std::ostream& out, std::ostream& err);

  // Runs one command line; false when it was an error (reported on `err`).
  bool RunLine(const std::string& line);
  // Runs every line until the end or `quit`; 0, or 2 when any line was an error or the
  // input could not be read. What the game changed is committed before each wait for input.
  int Run(ScriptReader& in);
  int Run(std::istream& in);
  bool quitRequested() const { return quit_; }
  int errors() const { return errors_; }

  // The JSON line of `show`, for tests.
  static nlohmann::json Describe(const engine::GameObject& obj);

 private:
  bool Fail(const std::string& message);
  void RunFrames(long long n);
  bool Call(const std::vector<std::string>& words);
  bool Touches(const std::vector<std::string>& words);
  engine::GameObject* Resolve(const std::string& path, std::string& error) const;

  engine::Engine& engine_;
  DriverHooks hooks_;
  std::ostream& out_;
  std::ostream& err_;
  int errors_ = 0;
  long long lineNo_ = 0;
  bool quit_ = false;
  std::vector<engine::Touch> nextTouches_;
  bool nextBack_ = false;
  std::uint64_t soundsSeen_ = 0;  // one-shots that `sounds` has printed
};
