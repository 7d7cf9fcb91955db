// The language a window program starts in when the player has chosen none: the desktop's.
#pragma once

// The desktop's language from the locale variables as the C library orders them: the first non-empty of
// LANGUAGE (a colon-separated list: its first entry), LC_ALL, LC_MESSAGES and LANG. "ja" for a Japanese one
// (its name begins "ja"), "en" for any other language, "ja" when none is set or it is the C / POSIX locale,
// which names no language. Any argument may be null (unset). Pure: called by the program layer's start with
// the environment, before PlatformInit; the replay runner never asks (its runs stay Japanese unless the
// script says otherwise).
const char* DesktopLanguage(const char* language, const char* lcAll, const char* lcMessages, const char* lang);

// DesktopLanguage of this process's environment.
const char* DesktopLanguageOfEnvironment();
