#include "frontend/WindowState.h"

#include <cstdio>
#include <fstream>

#include "engine/Log.h"

namespace frontend {

namespace {

// A whole number in [lo, hi], nothing else on the line.
bool ReadInt(const std::string& text, long lo, long hi, int& out) {
  if (text.empty() || text.size() > 12) return false;
  std::size_t used = 0;
  long v = 0;
  try {
    v = std::stol(text, &used);
  } catch (...) {
    return false;
  }
  if (used != text.size() || v < lo || v > hi) return false;
  out = int(v);
  return true;
}

}  // namespace

WindowState WindowState::Load(const std::string& path) {
  WindowState s;
  std::ifstream in(path);
  if (!in) return s;
  constexpr long kFar = 100000;
  int lineNo = 0;
  for (std::string line; std::getline(in, line) && lineNo < 100;) {
    ++lineNo;
    if (line.empty() || line[0] == '#') continue;
    const auto eq = line.find('=');
    const std::string key = line.substr(0, eq), value = eq == std::string::npos ? "" : line.substr(eq + 1);
    int v = 0;
    bool ok = false;
    if (eq != std::string::npos) {
      if (key == "x" || key == "y") {
        if ((ok = ReadInt(value, -kFar, kFar, v))) (key == "x" ? s.x : s.y) = v;
      } else if (key == "width" || key == "height") {
        if ((ok = ReadInt(value, 1, kFar, v))) (key == "width" ? s.width : s.height) = v;
      } else if (key == "fullscreen") {
        if ((ok = ReadInt(value, 0, 1, v))) s.fullscreen = v == 1;
      }
    }
    if (!ok)
      engine::Log::Warning(path + ":" + std::to_string(lineNo) + ": cannot read '" + line.substr(0, 80) +
                           "', left out");
  }
  // Only a size and a position together place the window; one without the other is dropped.
  if (!s.HasSize()) s.width = s.height = 0;
  if (!s.x || !s.y) s.x = s.y = std::nullopt;
  return s;
}

bool WindowState::Save(const std::string& path) const {
  const std::string tmp = path + ".tmp";
  {
    std::ofstream out(tmp, std::ios::trunc);
    out << "# The game window as it was last closed; delete this file to forget it.\n";
    if (x && y) out << "x=" << *x << "\ny=" << *y << "\n";
    if (HasSize()) out << "width=" << width << "\nheight=" << height << "\n";
    out << "fullscreen=" << (fullscreen ? 1 : 0) << "\n";
    out.flush();
    if (!out) {
      engine::Log::Warning("cannot write the window state " + tmp);
      std::remove(tmp.c_str());
      return false;
    }
  }
  if (std::rename(tmp.c_str(), path.c_str()) != 0) {
    engine::Log::Warning("cannot replace the window state " + path);
    std::remove(tmp.c_str());
    return false;
  }
  return true;
}

}  // namespace frontend
