// The help page both programs show with H: the scene's keys, a legend the program hands in, and how to close.
#pragma once

#include "ui/ui_text.h"

namespace ui {

// One line of a scene's keys: the keys, and what they do (looked up when drawn, in the language in use).
struct HelpLine {
  TextId keys;
  TextId what;
};

inline constexpr int kHelpLinesMax = 9;  // a ninth line draws the lines closer, so the legend still fits

// A scene's help: its name and up to kHelpLinesMax lines of keys.
struct HelpPage {
  TextId scene;
  const HelpLine* lines;
  int lineCount;
};

// One line of the legend under the keys: up to two pictures side by side (image handles, -1 for none), then
// its text beside them.
struct HelpLegendLine {
  int pictures[2];
  TextId text;
};

// The legend: its title and lines, each line as tall as a picture of `pictureSize` pixels and a little more.
struct HelpLegend {
  TextId title;
  const HelpLegendLine* lines;
  int lineCount;
  int pictureSize;
};

// Called by a program's standing-still view with the draw brightness at full: draws the page over whatever the
// frame holds (the dimmed standing-still picture): the title naming the scene, the language key, the keys, the
// legend and how to close. Drawn through the platform's drawing operations; the same on both backends.
void DrawHelpPage(const HelpPage& page, const HelpLegend& legend);

}  // namespace ui
