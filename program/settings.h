// The player's settings file, $XDG_CONFIG_HOME/nubera-shooter/settings.ini (else ~/.config/...): read at
// start and written whenever the player changes a setting in the window. The platform only applies the values
// it is handed and tells of changes (SetSettingsStore in platform.h); the file is the program layer's.
// Written with plain system calls and fixed buffers: a change comes from the frame loop, which allocates nothing.
#pragma once

#include "platform/platform.h"

// The settings as settings.ini keeps them.
using Settings = PlayerSettings;

// The settings file's first line names the game as it was first named, whatever language it shows.
inline constexpr const char* kSettingsGameName = "ヌベラシューター";

// Reads the text of a settings file into `out`: "key=value" lines, blank lines, "#" or ";" comments and
// "[section]" headers; a UTF-8 byte order mark at the start is passed over, and so is a comment after a value
// (" ; ..." or " # ...": a blank, then the mark); keys it does not know are passed over (a later version's).
// Any other line, or a value out of range, is not understood: it is passed over too and every other line
// still counts. False when there was such a line, with the first one's 1-based number in badLine and their
// count in badLines (either may be null).
bool ParseSettings(const char* text, int size, Settings& out, int* badLine, int* badLines = nullptr);
// The file's text for these settings; returns its length (less than size), or -1 when it does not fit.
int FormatSettings(const Settings& settings, char* out, int size);
// The settings file's largest size: a longer one is not read, nor ever replaced.
inline constexpr int kMaxSettingsBytes = 4096;
// The text to write over a settings file that read as `old` (oldSize bytes, 0: no file): every line of it
// kept as it was (comments, sections, keys of other versions, lines not understood, values that did not
// change), the lines of the keys FormatSettings writes whose values changed given the new value (a comment
// after the old one kept), and those keys it lacks added at its end. Returns the length (less than size), or -1
// when it does not fit. Called by WriteSettingsFile; allocates nothing.
int MergeSettings(const char* old, int oldSize, const Settings& settings, char* out, int size);

// The file as this run knows it.
struct SettingsFileState {
  bool found = false;  // there is a place for it (an absolute XDG_CONFIG_HOME or HOME)
  bool writeFailed = false;  // said once: every later change would fail the same way
  // The file could not be read (no permission, not a regular file, too long) or may not be written: it is
  // never replaced, so nothing of the player's is lost.
  bool keptAsIs = false;
  bool readOnly = false;  // said once, at the first change
  char text[kMaxSettingsBytes + 1] = {};  // the file as last read or written, merged into at a change
  int textSize = 0;
  char dir[1024] = {};
  char path[1100] = {};
};
SettingsFileState& SettingsFile();

// Start-up's read (through the store, from PlatformInit): the file's settings into `out`, defaults when there
// is no file or it could not be read (said on stderr); lines not understood are said once on stderr, kept in
// the file, and every other line applied. What a killed write left beside the file is removed first. False when there is nowhere to keep
// settings; nothing is then written either.
bool ReadSettingsFile(Settings* out);
// The player changed a setting: `settings` replaces the file's values, its other lines kept. A file that could
// not be read or is read-only is never written; a failure is said once.
void WriteSettingsFile(const Settings& settings);
// What the program layer's start hands the platform (SetSettingsStore): the two above.
SettingsStore SettingsFileStore();
