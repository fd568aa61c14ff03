/*
 * Works out when a job ends, what its labels and bar show, and what skipping it costs. TimeTexts2
 * splits the time left into `remaining`, which TimeTexts1, ShowRemaining, CashText and TimeCash
 * then read, so it has to run before them. No state is kept here: the caller owns the records, and
 * a `work` of 1 means a job is running.
 */
#include "core/JobTimes.h"

#include "core/Database.h"
#include "core/LabelText.h"
#include "engine/GameObject.h"
#include "engine/Widgets.h"

std::string JobTimes::EndFromNow(const DateTimeRecord& now, int seconds, DateTimeRecord& end) {
  end = DateTime::AddSeconds(now, seconds);
  return DateTime::Text(end);
}

std::string JobTimes::EndMovedOn(int seconds, DateTimeRecord& end) {
  end = DateTime::AddSeconds(end, seconds);
  return DateTime::Text(end);
}

// A completion equal to `now` already counts as done. Nothing here remembers the call, so
// `complete` runs again on each pass until the caller passes another `work` or a later completion.
void JobTimes::CompareTime(const DateTimeRecord& now, int work, const DateTimeRecord& completion,
                           const std::function<void()>& complete) {
  if (work == 1 && DateTime::Number(now) >= DateTime::Number(completion) && complete) complete();
}

void JobTimes::TimeTexts2(const DateTimeRecord& now, int work, const DateTimeRecord& completion,
                          DateTimeRecord& remaining) {
  // With no job running, `remaining` keeps its old values; TimeTexts1 is what zeroes its time
  // fields.
  if (work != 1) return;
  DateTime::SplitRemaining(DateTime::SecondsUntil(now, completion), remaining);
}

std::string JobTimes::ZeroText() {
  return DateTime::RemainingLabel(0, 0, 0);
}

void JobTimes::TimeTexts1(int work, DateTimeRecord& remaining, engine::Text* timetext) {
  if (work == 1) {
    if (timetext) {
      // Runs every frame while a panel is open: formatted on the stack, and the text is
      // written only when it changes, so a steady frame takes nothing from the heap.
      DateTime::LabelBuffer buf;
      SetLabel(timetext, DateTime::RemainingLabel(buf, remaining[3], remaining[4], remaining[5]));
    }
    // Negative seconds mean the end has passed, so the label just written is replaced by the zero
    // text below.
    if (remaining[5] >= 0) return;
  } else {
    remaining[3] = remaining[4] = remaining[5] = 0;
  }
  SetLabelF(timetext, "{}<size=26>h</size> {}<size=26>m</size> {}<size=26>s</size>", 0, 0, 0);
}

void JobTimes::ShowRemaining(engine::Slider* slider, int timeValue, const DateTimeRecord& remaining) {
  if (!slider) return;
  slider->SetMax(static_cast<float>(timeValue));
  slider->SetValue(static_cast<float>(DateTime::RemainingSeconds(remaining)));
}

void JobTimes::CashText(engine::Text* text, const DateTimeRecord& remaining) {
  SetLabelF(text, "Skip {}cash", DateTime::SkipPrice(DateTime::RemainingSeconds(remaining)));
}

void JobTimes::TimeCash(const DateTimeRecord& now, Database* db, engine::GameObject* message,
                        const PanelParts<MessagePart>& messageParts, int work, int fcount, DateTimeRecord& completion,
                        const DateTimeRecord& remaining) {
  const std::int64_t price = DateTime::SkipPrice(DateTime::RemainingSeconds(remaining));
  if (work == 1 && fcount != 6 && db && db->cash >= price) {
    db->cash -= static_cast<int>(price);
    // Moving the end to `now` does not finish the job itself; the next CompareTime sees it as due
    // and calls `complete`.
    EndFromNow(now, 0, completion);
    db->DataSave();
    return;
  }
  // A `fcount` of 6 is reported first, even when no job is running.
  const char* text = fcount == 6 ? "Not enough space" : work == 1 ? "You don't have enough Cash" : "Not working";
  ShowMessagePanel(message, messageParts, text);
}
