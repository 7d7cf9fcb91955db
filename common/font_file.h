// Where the system keeps the one font both the platform and the asset generator draw text with.
#pragma once

// Finds the IPA gothic font file through fontconfig and writes its path (zero-terminated, cut to pathSize).
// fontconfig falls back to any font it has: only IPA gothic itself is accepted, so text never silently
// changes its look. False when it is not installed. Called once at start-up (the platform's text, the asset
// generator); fontconfig is released again before it returns.
bool FindGothicFontFile(char* path, int pathSize);
