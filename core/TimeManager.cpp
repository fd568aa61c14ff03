#include "core/TimeManager.h"

#include <fmt/format.h>

#include "core/Database.h"
#include "core/GameManager.h"
#include "core/JobTimes.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/SafeText.h"
#include "engine/WebFetch.h"
#include "engine/Wires.h"

void TimeManager::Wires(engine::WireCheck& check) const {
  check("gameManager", gameManager)("message", message)("db", db);
}

void TimeManager::Start() {
  messageParts_.Resolve(message->GetChild(0), "TimeManager");
  polling_ = true;
  getTime();
}

void TimeManager::getTime() {
  Request(0);
}

void TimeManager::Request(double delay) {
  if (!polling_ || waiting_) return;
  waiting_ = true;
  const unsigned request = ++request_;
  // The fetcher has a time-out of its own; this one also covers a fetcher that never
  // calls back, which would otherwise stop the clock without a sign.
  timeoutId_ = engine().scheduler.After(
      delay + requestTimeout, engine::Clock::Real,
      [this, request] {
        if (waiting_ && request == request_) Fail(fmt::format("no reply within {} s", requestTimeout));
      },
      this);
  // The reply finds this component through its object's handle, which resolves to nothing
  // once the object is gone; two words, so the callback is stored without a heap block.
  engine().web().GetAfter(
      delay, clockUrl,
      [table = engine::TableOf(gameObject()), id = engine::IdOf(gameObject())](const engine::WebResult& r) {
        if (engine::GameObject* obj = table ? table->Resolve(id) : nullptr)
          if (auto* self = obj->GetComponent<TimeManager>()) self->OnReply(r);
      });
}

void TimeManager::OnReply(const engine::WebResult& result) {
  // A reply after its time-out (or after a failure) has already been counted as lost: one
  // request is in flight at a time, and none is sent after a failure.
  if (!waiting_ || !polling_) return;
  waiting_ = false;
  engine().scheduler.Cancel(timeoutId_);
  if (!result.ok) {
    Fail(result.error);
    return;
  }
  if (result.status != 0 && (result.status < 200 || result.status >= 300)) {
    Fail(fmt::format("HTTP status {}", result.status));
    return;
  }
  timestext.clear();
  std::size_t start = 0;
  const std::string& body = result.body;
  for (;;) {
    const std::size_t cut = body.find_first_of("/ :", start);
    timestext.push_back(body.substr(start, cut == std::string::npos ? std::string::npos : cut - start));
    if (cut == std::string::npos) break;
    start = cut + 1;
  }
  const DateTime::ReplyParse parse = DateTime::ParseReply(body, server);
  // The reply is the endpoint's text, shown escaped: it reaches the terminal too.
  if (parse.outOfRange && !lastReplyBad_)
    engine::Log::Warning(fmt::format("TimeManager: clock reply '{}' is not a possible date and time; not taken",
                                     engine::SafeText(body, 80)));
  else if (!parse.clean && !lastReplyBad_)
    engine::Log::Warning(fmt::format("TimeManager: clock reply '{}' is not six integers; {} values taken",
                                     engine::SafeText(body, 80), parse.written));
  lastReplyBad_ = !parse.clean;
  // A fetcher that waits on its own thread sends the next request when it is due, so the
  // loop does not wake to send it; the others are given it by the scheduler.
  if (engine().web().delays())
    Request(pollInterval);
  else
    engine().scheduler.After(
        pollInterval, engine::Clock::Real, [this] { getTime(); }, this);
}

void TimeManager::Fail(const std::string& why) {
  engine::Log::Info("서버끊김");
  engine::Log::Warning(fmt::format("TimeManager: clock request failed: {}", why));
  waiting_ = false;
  polling_ = false;
  if (GameManager* gm = gameManager->GetComponent<GameManager>()) {
    if (gm->networkPanel1) gm->networkPanel1->SetActive(true);
    if (gm->networkPanel2) gm->networkPanel2->SetActive(true);
  }
  engine().time.timeScale = 0;
}

void TimeManager::TimeCash(int work, int fcount, DateTimeRecord& completion, const DateTimeRecord& remaining) {
  JobTimes::TimeCash(server, db, message, messageParts_, work, fcount, completion, remaining);
}
