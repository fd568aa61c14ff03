#pragma once

#include <functional>
#include <string>
#include <vector>

#include "core/DateTime.h"
#include "core/PanelParts.h"
#include "engine/ClockEndpoint.h"
#include "engine/Component.h"
#include "engine/Scheduler.h"

namespace engine {
class GameObject;
class Slider;
class Text;
struct WebResult;
}  // namespace engine
class Database;

// The internet clock, the only clock of the game: one request at a time to the clock
// endpoint, the replies taken as now, and the network panels on a failure. The sites'
// timers against it are JobTimes.
class TimeManager : public engine::ComponentOf<TimeManager> {
 public:
  static constexpr const char* kType = "TimeManager";

  TimeManager() = default;

  // Now: all zeros until the first reply.
  DateTimeRecord server{};
  std::vector<std::string> timestext;
  engine::GameObject* gameManager = nullptr;
  engine::GameObject* message = nullptr;
  Database* db = nullptr;

  // Settings: where the clock is asked and how long one request may take.
  std::string clockUrl = engine::DefaultClockAddress("/");
  double requestTimeout = 15.0;
  // Real seconds between a reply and the next request.
  double pollInterval = 0.3;

  void Wires(engine::WireCheck& check) const override;
  void Start() override;

  // One request; the reply schedules the next.
  void getTime();
  bool polling() const { return polling_; }

  // The paid skip of a site's job, which needs the clock's message panel (see JobTimes).
  void TimeCash(int work, int fcount, DateTimeRecord& completion, const DateTimeRecord& remaining);

 private:
  // A request sent `delay` real seconds from now (see getTime).
  void Request(double delay);
  void OnReply(const engine::WebResult& result);
  void Fail(const std::string& why);

  PanelParts<MessagePart> messageParts_;  // resolved at start
  bool polling_ = false;
  bool waiting_ = false;
  bool lastReplyBad_ = false;
  unsigned request_ = 0;
  engine::Scheduler::Id timeoutId_ = 0;
};
