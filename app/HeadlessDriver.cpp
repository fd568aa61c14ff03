/*
 * Runs a text script against the engine, one command per line, and prints the answers as JSON
 * lines. Run reads the lines and hands them to RunLine, which checks the arguments and then queues
 * input, runs frames, inspects the scene or calls a hook. Touches and the back key are only stored
 * until RunFrames gives them to the next frame, so a frame command has to follow them. Errors are
 * counted by Fail and do not stop the script; they show in the status that Run returns.
 */
#include "app/HeadlessDriver.h"

#include <fmt/format.h>

#include <climits>
#include <cmath>
#include <istream>
#include <ostream>
#include <sstream>

#include "core/ItemDatabase.h"
#include "engine/Audio.h"
#include "engine/HitTest.h"
#include "engine/ParseInteger.h"
#include "engine/QuitSignals.h"
#include "engine/Resources.h"
#include "engine/Widgets.h"
#include "factory/FactorySite.h"
#include "town/CashShop.h"
#include "town/DailyAward.h"

using engine::GameObject;
using nlohmann::json;

namespace {

// Splits on runs of whitespace and knows no quotes, so an object path with a space in it cannot be
// given as one argument.
std::vector<std::string> Words(const std::string& line) {
  std::vector<std::string> words;
  std::istringstream in(line);
  std::string w;
  while (in >> w) words.push_back(w);
  return words;
}

bool ParseInt(const std::string& s, long long& value) {
  return engine::ParseInteger(s, value);
}

// Driver numbers are bounded so that no conversion or sum of them can overflow.
constexpr long long kMaxFrames = 100'000'000;          // about 19 days of frames
constexpr double kMaxSeconds = 1'000'000;              // about 11 days
// A tenth of BuiltinClock::kMaxOffset: ten full steps in the same direction reach the point where
// that clock saturates.
constexpr long long kMaxClockStep = 10'000'000'000LL;  // about 317 years
constexpr double kMaxTouch = 1'000'000;                // screen units

// The whole word must be a finite number. "12abc" fails because stod stops after two characters,
// "inf" and "nan" fail the finite test, and words with no number or one out of range make stod
// throw. "1e3" is accepted as 1000.
bool ParseFloat(const std::string& s, double& value) {
  try {
    std::size_t used = 0;
    value = std::stod(s, &used);
    return used == s.size() && std::isfinite(value);
  } catch (...) {
    return false;
  }
}

// The rest of the line after the first `n` words, as typed.
std::string Rest(const std::string& line, std::size_t n) {
  // Each round skips the blanks before a word and then the word itself. Unlike joining the split
  // words, this keeps the inner spacing: "clock raw a  b" with n = 2 gives "a  b", both spaces
  // included. A line with no more than n words gives an empty string.
  std::size_t pos = 0;
  for (std::size_t i = 0; i < n; ++i) {
    pos = line.find_first_not_of(" \t", pos);
    if (pos == std::string::npos) return "";
    pos = line.find_first_of(" \t", pos);
    if (pos == std::string::npos) return "";
  }
  pos = line.find_first_not_of(" \t", pos);
  return pos == std::string::npos ? "" : line.substr(pos);
}

json Vec(const engine::Vec3& v) {
  return json::array({v.x, v.y, v.z});
}

json Rgba(const engine::Color& c) {
  return json::array({c.r, c.g, c.b, c.a});
}

// The tables the game plays by, as the running game holds them: the catalogue component's
// records (times and prices after the stored divisor and multiplier), every site's row as
// its component was made with, the calendar and the cash shop. Null when the scene has no
// catalogue.
json Tables(const engine::Scene& scene) {
  const GameObject* central = scene.Find("GameManager");
  const ItemDatabase* catalogue = central ? central->GetComponent<ItemDatabase>() : nullptr;
  if (!catalogue) return nullptr;
  json items = json::array();
  for (const Item& it : catalogue->items)
    items.push_back(
        {{"id", it.id},
         {"name", it.itemName},
         {"time", it.timeValue},
         {"price", it.itemPrice},
         {"needs", json::array({json::array({it.itemNeed1, it.need1Count}), json::array({it.itemNeed2, it.need2Count}),
                                json::array({it.itemNeed3, it.need3Count})})},
         {"build", json::array({it.bItemNeed1, it.bItemNeed2})}});
  json sites = json::array();
  // The sites are components of the central object itself, so they are picked out by type and
  // listed in the order in which they were attached.
  for (const auto& c : central->components())
    if (const auto* site = dynamic_cast<const FactorySite*>(c.get())) {
      const FactorySiteConfig& row = site->row();
      sites.push_back({{"name", row.className},
                       {"product", row.makeitem},
                       {"copy", row.copy},
                       {"slot", row.dbNum},
                       {"cost", json::array({row.buildCount1, row.buildCount2, row.buildCoins})}});
    }
  json calendar = json::array();
  for (const DailyAward::Day& day : DailyAward::kTable)
    calendar.push_back({{"item", day.itemId}, {"amount", day.amount}});
  json shop = json::array();
  for (const CashShop::Offer& offer : CashShop::kOfferTable)
    shop.push_back({{"name", offer.name}, {"price", offer.price}, {"coins", offer.coins}, {"item", offer.itemId}});
  return {{"items", std::move(items)},
          {"sites", std::move(sites)},
          {"calendar", std::move(calendar)},
          {"shop", std::move(shop)}};
}

}  // namespace

HeadlessDriver::HeadlessDriver(engine::Engine& engine, DriverHooks hooks, std::ostream& out, std::ostream& err)
    : engine_(engine), hooks_(std::move(hooks)), out_(out), err_(err) {}

// Returns false so that a command can report and leave in one statement. The count makes the run
// end with status 2, and the flush lets a waiting reader see the error at once.
bool HeadlessDriver::Fail(const std::string& message) {
  ++errors_;
  err_ << "error: line " << lineNo_ << ": " << message << "\n";
  err_.flush();
  return false;
}

void HeadlessDriver::RunFrames(long long n) {
  // The quit request is tested before each frame, so a quit made by the game inside one frame
  // keeps the next from running, however many were asked for.
  for (long long i = 0; i < n && !engine_.app().quitRequested; ++i) {
    if (engine::QuitSignalled()) {
      quit_ = true;  // SIGINT/SIGTERM: stop here; Run commits the save
      return;
    }
    // Stored input goes into the first frame of the run and is cleared, so it is handed over once.
    // "frames 0" never gets here and leaves it waiting.
    if (!nextTouches_.empty()) {
      engine_.input.touches = nextTouches_;
      nextTouches_.clear();
    }
    if (nextBack_) {
      engine_.input.backKeyDown = true;
      nextBack_ = false;
    }
    engine_.Frame(kFrame);
  }
}

// The error text is written only on failure; on success the caller's string is left as it was.
GameObject* HeadlessDriver::Resolve(const std::string& path, std::string& error) const {
  GameObject* obj = engine_.scene().FindPath(path);
  if (!obj) error = fmt::format("no object at path '{}'", path);
  return obj;
}

// Keys for a component appear only when the object has that component. "active" is the object's
// own flag, while "visible" also depends on its parents, so a switched-on child of a hidden panel
// shows true and false.
json HeadlessDriver::Describe(const GameObject& obj) {
  json j;
  j["name"] = obj.name;
  j["active"] = obj.activeSelf();
  j["visible"] = obj.activeInHierarchy();
  json children = json::array();
  for (auto& c : obj.children()) children.push_back(c->name);
  j["children"] = children;
  j["pos"] = Vec(obj.localPosition);
  j["scale"] = Vec(obj.localScale);
  if (auto* r = obj.GetComponent<engine::RectTransform>()) {
    engine::Vec2 size = r->size();
    j["size"] = json::array({size.x, size.y});
  }
  auto* text = obj.GetComponent<engine::Text>();
  auto* image = obj.GetComponent<engine::Image>();
  if (text) j["text"] = text->text;
  // An image without a sprite gives null, which a script can tell apart from an object without an
  // image, where the key is absent.
  if (image) j["sprite"] = image->sprite ? json(image->sprite->path) : json(nullptr);
  // An object with both shows its image's tint; the text's colour is the label's.
  if (image)
    j["color"] = Rgba(image->color);
  else if (text)
    j["color"] = Rgba(text->color);
  if (auto* b = obj.GetComponent<engine::Button>()) j["interactable"] = b->interactable.get();
  if (auto* s = obj.GetComponent<engine::Slider>()) j["slider"] = json::array({s->maxValue(), s->value()});
  if (auto* p = obj.GetComponent<engine::ParticleEmitter>()) j["emitting"] = p->emitting.get();
  if (auto* a = obj.GetComponent<engine::AudioSource>()) {
    j["playing"] = a->isPlaying();
    j["muted"] = a->mute();
    j["clip"] = a->clip ? json(a->clip->path) : json(nullptr);
  }
  return j;
}

// Checks everything before it invokes, so a failed call changes nothing. The operation runs at
// once and no frame follows, so effects that need one show only after a later frame command.
bool HeadlessDriver::Call(const std::vector<std::string>& words) {
  if (words.size() < 2 || words.size() > 3) return Fail("usage: call NAME.Operation [ARG]");
  const std::string& target = words[1];
  // The last dot divides the two parts, so the name may hold dots itself: "a.b.Open" is the
  // operation Open on "a.b". A dot at either end would leave one part empty and is refused.
  std::size_t dot = target.rfind('.');
  if (dot == std::string::npos || dot == 0 || dot + 1 == target.size())
    return Fail(fmt::format("'{}' is not NAME.Operation", target));
  std::string name = target.substr(0, dot), op = target.substr(dot + 1);

  // A component of the central object first, then a named object's components.
  engine::Component* comp = nullptr;
  // A component found here wins even if it lacks the operation; the call then fails below instead
  // of trying an object with the same name. For a named object, the first component that knows the
  // operation is taken.
  if (GameObject* central = engine_.scene().Find("GameManager")) comp = central->GetComponentByName(name);
  if (!comp) {
    if (GameObject* obj = engine_.scene().FindPath(name)) {
      for (auto& c : obj->components())
        if (c->OperationKind(op)) {
          comp = c.get();
          break;
        }
    }
  }
  if (!comp) return Fail(fmt::format("no component or object named '{}'", name));
  auto kind = comp->OperationKind(op);
  if (!kind) return Fail(fmt::format("'{}' has no operation '{}'", name, op));

  engine::CallArg arg;
  if (*kind == engine::ArgKind::None) {
    if (words.size() == 3) return Fail(fmt::format("{}.{} takes no argument", name, op));
  } else {
    if (words.size() != 3) return Fail(fmt::format("{}.{} needs an argument", name, op));
    long long n = 0;
    if (*kind == engine::ArgKind::Number) {
      // The value is parsed as long long and then held to the range of int, so a number too large
      // is reported and not cut down.
      if (!ParseInt(words[2], n) || n < INT_MIN || n > INT_MAX)
        return Fail(fmt::format("'{}' is not an integer from {} to {}", words[2], INT_MIN, INT_MAX));
      arg.number = n;
    } else {
      std::string error;
      arg.object = Resolve(words[2], error);
      if (!arg.object) return Fail(error);
    }
  }
  comp->Invoke(op, arg);
  return true;
}

// Words come in groups of three, and fingers are numbered by position: "touch 10 20 began 30 40
// moved" has seven words, so i is 1 and then 4, giving finger 0 at 10, 20 and finger 1 at 30, 40.
bool HeadlessDriver::Touches(const std::vector<std::string>& words) {
  if (words.size() != 4 && words.size() != 7) return Fail("usage: touch X1 Y1 P1 [X2 Y2 P2]");
  std::vector<engine::Touch> touches;
  for (std::size_t i = 1; i < words.size(); i += 3) {
    double x, y;
    if (!ParseFloat(words[i], x) || !ParseFloat(words[i + 1], y) || std::abs(x) > kMaxTouch || std::abs(y) > kMaxTouch)
      return Fail("touch positions must be numbers from -1000000 to 1000000");
    engine::Touch t;
    t.fingerId = static_cast<int>(touches.size());
    t.position = {static_cast<float>(x), static_cast<float>(y)};
    const std::string& p = words[i + 2];
    if (p == "began")
      t.phase = engine::TouchPhase::Began;
    else if (p == "moved")
      t.phase = engine::TouchPhase::Moved;
    else if (p == "stationary")
      t.phase = engine::TouchPhase::Stationary;
    else if (p == "ended")
      t.phase = engine::TouchPhase::Ended;
    else
      return Fail(fmt::format("unknown touch phase '{}'", p));
    touches.push_back(t);
  }
  // Assigned only after every group has parsed, so a bad line leaves the touches stored earlier in
  // place. A second good line before the next frame replaces the first and does not add to it.
  nextTouches_ = std::move(touches);
  return true;
}

bool HeadlessDriver::RunLine(const std::string& raw) {
  // Counted before anything is skipped, so blank lines and comments count too and the numbers in
  // errors match the script.
  ++lineNo_;
  // A '#' cuts the line wherever it stands, even inside the text of "clock raw" or "web", so such
  // text cannot contain one.
  std::string line = raw.substr(0, raw.find('#'));
  std::vector<std::string> w = Words(line);
  if (w.empty()) return true;
  const std::string& cmd = w[0];
  // Used when a hook is empty, which is how a session says that it has no such backend.
  auto missing = [&](const char* what) { return Fail(fmt::format("'{}' is not available in this run", what)); };
  long long n = 0;

  if (cmd == "frames") {
    if (w.size() != 2 || !ParseInt(w[1], n) || n < 0 || n > kMaxFrames)
      return Fail("usage: frames N (N from 0 to 100000000)");
    RunFrames(n);
  } else if (cmd == "seconds") {
    double s;
    if (w.size() != 2 || !ParseFloat(w[1], s) || s < 0 || s > kMaxSeconds)
      return Fail("usage: seconds S (S from 0 to 1000000)");
    // Rounded to the nearest whole frame, so a time shorter than half a frame runs none.
    RunFrames(std::llround(s / kFrame));
  } else if (cmd == "tap" || cmd == "down" || cmd == "up") {
    if (w.size() != 2) return Fail(fmt::format("usage: {} PATH", cmd));
    std::string error;
    GameObject* obj = Resolve(w[1], error);
    if (!obj) return Fail(error);
    // A release is exempt from this check and the next one: the press may have hidden or moved the
    // object, and its release must still be deliverable.
    if (cmd != "up" && !obj->activeInHierarchy()) return Fail(fmt::format("'{}' is not active", w[1]));
    // A finger cannot reach what a scroll view has scrolled out of sight.
    if (cmd != "up" && engine::ClippedAway(*obj)) return Fail(fmt::format("'{}' is scrolled out of its view", w[1]));
    if (cmd == "tap")
      engine_.events.QueueTap(obj);
    else if (cmd == "down")
      engine_.events.QueuePointerDown(obj);
    else
      engine_.events.QueuePointerUp(obj);
    // Delivered by the next frame, as a real touch would be.
    RunFrames(1);
  } else if (cmd == "call") {
    return Call(w);
  } else if (cmd == "touch") {
    return Touches(w);
  } else if (cmd == "key") {
    if (w.size() != 2 || w[1] != "back") return Fail("usage: key back");
    // A flag and not a counter: two "key back" lines with no frame between them make one press.
    nextBack_ = true;
  } else if (cmd == "clock") {
    if (w.size() < 2) return Fail("usage: clock set|add|fail|raw ...");
    if (w[1] == "set") {
      long long v[6];
      if (w.size() != 8) return Fail("usage: clock set Y M D h m s");
      // All six fields are parsed and checked before the hook is called, so a bad one leaves the
      // clock unchanged.
      for (int i = 0; i < 6; ++i)
        if (!ParseInt(w[2 + i], v[i])) return Fail(fmt::format("'{}' is not an integer", w[2 + i]));
      if (v[1] < 1 || v[1] > 12 || v[2] < 1 || v[2] > 31 || v[3] < 0 || v[3] > 23 || v[4] < 0 || v[4] > 59 ||
          v[5] < 0 || v[5] > 59 || v[0] < 0 || v[0] > 9999)
        return Fail("clock set: not a valid date and time");
      if (!hooks_.clockSet) return missing("clock");
      hooks_.clockSet(int(v[0]), int(v[1]), int(v[2]), int(v[3]), int(v[4]), int(v[5]));
    } else if (w[1] == "add") {
      if (w.size() != 3 || !ParseInt(w[2], n) || n < -kMaxClockStep || n > kMaxClockStep)
        return Fail("usage: clock add S (S from -10000000000 to 10000000000)");
      if (!hooks_.clockAdd) return missing("clock");
      hooks_.clockAdd(n);
    } else if (w[1] == "fail") {
      if (w.size() != 2) return Fail("usage: clock fail");
      if (!hooks_.clockFail) return missing("clock");
      hooks_.clockFail();
    } else if (w[1] == "raw") {
      if (!hooks_.clockRaw) return missing("clock");
      hooks_.clockRaw(Rest(line, 2));
    } else {
      return Fail(fmt::format("unknown clock command '{}'", w[1]));
    }
  } else if (cmd == "net") {
    if (w.size() != 2 || (w[1] != "on" && w[1] != "off")) return Fail("usage: net on|off");
    if (!hooks_.net) return missing("net");
    hooks_.net(w[1] == "on");
  } else if (cmd == "web") {
    if (w.size() < 3) return Fail("usage: web URL TEXT | web URL fail");
    // Only the lone word "fail" asks for a failure. "web URL fail now" has four words and replies
    // with the text "fail now".
    if (w.size() == 3 && w[2] == "fail") {
      if (!hooks_.webFail) return missing("web");
      hooks_.webFail(w[1]);
    } else {
      if (!hooks_.webReply) return missing("web");
      hooks_.webReply(w[1], Rest(line, 2));
    }
  } else if (cmd == "ad") {
    if (w.size() < 2) return Fail("usage: ad loaded|failed|opening|started|reward|closed|leave [MESSAGE]");
    if (!hooks_.ad) return missing("ad");
    std::vector<std::string> args(w.begin() + 1, w.end());
    // The hook answers with an error text, and an empty one means success; the shot hooks below
    // follow the same rule.
    std::string error = hooks_.ad(args);
    if (!error.empty()) return Fail(error);
  } else if (cmd == "show") {
    if (w.size() != 2) return Fail("usage: show PATH");
    std::string error;
    GameObject* obj = Resolve(w[1], error);
    if (!obj) return Fail(error);
    out_ << Describe(*obj).dump() << "\n";
  } else if (cmd == "sounds") {
    if (w.size() != 1) return Fail("usage: sounds");
    json played = json::array();
    std::uint64_t lost =
        engine_.oneShots.ForEachSince(soundsSeen_, [&](const std::string& path) { played.push_back(path); });
    // Lost sounds are a warning on the error stream. They do not count as an error, and the output
    // stays a single JSON array.
    if (lost) err_ << "warning: line " << lineNo_ << ": " << lost << " earlier sounds were not kept\n";
    out_ << played.dump() << "\n";
  } else if (cmd == "save") {
    if (w.size() != 1) return Fail("usage: save");
    json j = json::object();
    // Prints the values the store holds now and commits nothing, so changes that are not yet in
    // the file appear as well.
    for (auto& [key, value] : engine_.prefs().values()) std::visit([&, k = key](auto& v) { j[k] = v; }, value);
    out_ << j.dump() << "\n";
  } else if (cmd == "state") {
    if (w.size() != 1) return Fail("usage: state");
    if (!hooks_.state) return missing("state");
    out_ << hooks_.state().dump() << "\n";
  } else if (cmd == "tables") {
    if (w.size() != 1) return Fail("usage: tables");
    json tables = Tables(engine_.scene());
    if (tables.is_null()) return missing("tables");
    out_ << tables.dump() << "\n";
  } else if (cmd == "shot") {
    if (w.size() != 2 && w.size() != 4) return Fail("usage: shot FILE [WIDTH HEIGHT]");
    std::string error;
    if (w.size() == 4) {
      long long width = 0, height = 0;
      // The bounds are checked on the long long values, so the narrowing to int below cannot
      // change them.
      if (!ParseInt(w[2], width) || !ParseInt(w[3], height) || width < 16 || height < 16 || width > 8192 ||
          height > 8192)
        return Fail("shot: the size must be two whole numbers from 16 to 8192");
      if (!hooks_.shotSized) return missing("shot");
      error = hooks_.shotSized(w[1], int(width), int(height));
    } else {
      if (!hooks_.shot) return missing("shot");
      error = hooks_.shot(w[1]);
    }
    if (!error.empty()) return Fail(error);
  } else if (cmd == "quit") {
    if (w.size() != 1) return Fail("usage: quit");
    quit_ = true;
  } else {
    return Fail(fmt::format("unknown command '{}'", cmd));
  }
  // A program that feeds lines and waits for each answer would hang if the answer stayed in the
  // buffer.
  out_.flush();
  return true;
}

// Goes on after failed lines and stops at a quit command, a quit by the game, a signal, the end of
// the input or a read failure. Returns 2 if anything was counted as an error, otherwise 0.
int HeadlessDriver::Run(ScriptReader& in) {
  // A kill while the driver waits for its next line must not lose what the last frames
  // changed: the store's own interval only commits inside frames.
  in.OnWait([this] { engine_.prefs().Flush(); });
  std::string line;
  while (!quit_ && !engine_.app().quitRequested && !engine::QuitSignalled()) {
    const ScriptReader::Result result = in.Next(line);
    if (result == ScriptReader::Result::Line) {
      // The result can be ignored, since Fail has already counted and reported the error.
      RunLine(line);
    } else if (result == ScriptReader::Result::TooLong) {
      // RunLine never sees this line, so it is counted here; otherwise the numbers in later errors
      // would be one too low. Reading goes on with the next line.
      ++lineNo_;
      Fail(fmt::format("the line is longer than {} bytes", ScriptReader::kMaxLine));
    } else if (result == ScriptReader::Result::Failed) {
      ++errors_;
      err_ << "error: cannot read script " << in.name() << " after line " << lineNo_ << ": " << in.failure() << "\n";
      err_.flush();
      break;
    } else {
      break;
    }
  }
  // The callback holds this, and the reader belongs to the caller and may outlive the driver, so
  // it is taken off before returning.
  in.OnWait({});
  engine_.prefs().Flush();
  return errors_ ? 2 : 0;
}

// The reader made here lives just for this call, so a script on a plain stream follows the same
// path as one with its own reader.
int HeadlessDriver::Run(std::istream& in) {
  ScriptReader reader(in);
  return Run(reader);
}
