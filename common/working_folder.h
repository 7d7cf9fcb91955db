// Names of what the working folder holds besides the stage folder, for the programs and for the copy --play makes.
#pragma once

// The game's save file.
inline constexpr const char* kSaveFileName = "セーブデータ.pack";
