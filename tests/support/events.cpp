// Script input lines and queries over the event log, for every test program.
#include "tests/support/events.h"

#include <gtest/gtest.h>

#include <fstream>

// Each piece ends with a newline, so the result can be joined directly to further script text:
// frame 10, key "Z", hold 2 gives "at 10", "key Z down", "at 12", "key Z up".
std::string ScriptKeyPress(int frame, const std::string& key, int hold) {
  return "at " + std::to_string(frame) + "\nkey " + key + " down\nat " + std::to_string(frame + hold) + "\nkey " +
         key + " up\n";
}

std::string ScriptClick(int frame, int x, int y, int hold) {
  // The release carries no mouse line of its own; the pointer position is given only once, before
  // the button goes down.
  return "at " + std::to_string(frame) + "\nmouse " + std::to_string(x) + " " + std::to_string(y) +
         "\nbutton down\nat " + std::to_string(frame + hold) + "\nbutton up\n";
}

std::string ScriptPadPress(int frame, const std::string& button, int hold) {
  return "at " + std::to_string(frame) + "\npad " + button + " down\nat " + std::to_string(frame + hold) + "\npad " +
         button + " up\n";
}

EventLog ReadEventLog(const std::string& path) {
  EventLog events;
  std::ifstream in(path, std::ios::binary);
  std::string line;
  int lineNumber = 0;
  while (std::getline(in, line)) {
    ++lineNumber;
    // With exceptions turned off, a malformed line comes back as a discarded value, so one bad
    // line fails the test but the lines after it are still read. An empty line counts as malformed
    // too.
    nlohmann::json event = nlohmann::json::parse(line, nullptr, false);
    if (event.is_discarded()) {
      ADD_FAILURE() << path << " line " << lineNumber << " is not JSON: " << line;
      continue;
    }
    events.push_back(std::move(event));
  }
  return events;
}

EventLog EventsOfType(const EventLog& events, const std::string& type) {
  EventLog out;
  for (const nlohmann::json& event : events) {
    // value() throws on anything but an object, so is_object() has to be tested first.
    if (event.is_object() && event.value("type", std::string()) == type) out.push_back(event);
  }
  return out;
}

namespace {

// A missing field reads as an empty string, so passing an empty `value` also matches events
// without that field. A field that is present must hold a string, since value() throws on another
// type.
bool Matches(const nlohmann::json& event, const std::string& type, const std::string& field, const std::string& value) {
  return event.is_object() && event.value("type", std::string()) == type &&
         event.value(field, std::string()) == value;
}

}  // namespace

int CountEvents(const EventLog& events, const std::string& type, const std::string& field, const std::string& value) {
  int n = 0;
  for (const nlohmann::json& event : events) n += Matches(event, type, field, value) ? 1 : 0;
  return n;
}

int FirstEventFrame(const EventLog& events, const std::string& type, const std::string& field,
                    const std::string& value, int from) {
  for (const nlohmann::json& event : events) {
    // First means first in log order, not the lowest frame number. An event without a frame reads
    // as -1, so it is passed over whenever `from` is 0 or more.
    if (Matches(event, type, field, value) && event.value("frame", -1) >= from) return event.value("frame", -1);
  }
  return -1;
}

std::vector<std::string> MessageBoxes(const EventLog& events) {
  std::vector<std::string> out;
  for (const nlohmann::json& e : EventsOfType(events, "messagebox")) {
    // A part the event lacks becomes empty but keeps its separator: caption "A" alone gives "A||".
    out.push_back(Box(e.value("caption", std::string()), e.value("text", std::string()), e.value("icon", std::string())));
  }
  return out;
}

std::string Box(const std::string& caption, const std::string& text, const std::string& icon) {
  return caption + "|" + text + "|" + icon;
}
