// Events both ways for the tests: input lines for replay scripts, and the event log read back as JSON objects,
// whether a run of nubera-replay wrote it or the headless backend holds it in this process.
#pragma once

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "platform/headless/headless.h"

using EventLog = std::vector<nlohmann::json>;

// ---- Input lines for a script -------------------------------------------------------------------------

// A key (a script key name, "RETURN", "Z") down at `frame` and up `hold` frames later.
std::string ScriptKeyPress(int frame, const std::string& key, int hold = 1);
// The pointer moved to window pixel (x, y) and the left button down at `frame`, up `hold` frames later.
std::string ScriptClick(int frame, int x, int y, int hold = 1);
// A pad button (a script pad name, "A", "DPRIGHT") down at `frame` and up `hold` frames later.
std::string ScriptPadPress(int frame, const std::string& button, int hold = 1);

// ---- The event log ------------------------------------------------------------------------------------

// A JSON Lines log as nubera-replay writes it; a line that is not JSON is reported as a test failure. A
// missing file reads as no events.
EventLog ReadEventLog(const std::string& path);
// The events of one type, in order.
EventLog EventsOfType(const EventLog& events, const std::string& type);
// How many events of `type` have `field` equal to `value`: a sound's "name", a message box's "text".
int CountEvents(const EventLog& events, const std::string& type, const std::string& field, const std::string& value);
// The frame of the first such event in frame `from` or later, or -1.
int FirstEventFrame(const EventLog& events, const std::string& type, const std::string& field,
                    const std::string& value, int from = 0);
// The message boxes in order, each as Box(caption, text, icon).
std::vector<std::string> MessageBoxes(const EventLog& events);
std::string Box(const std::string& caption, const std::string& text, const std::string& icon);

// The headless backend's log in this process since the last HeadlessReset (tests linking that backend).
inline EventLog HeadlessEvents() {
  EventLog events;
  for (int i = 0; i < HeadlessEventCount(); ++i) events.push_back(nlohmann::json::parse(HeadlessEvent(i)));
  return events;
}
