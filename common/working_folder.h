// Names of what the working folder holds besides the stage folder, for the programs and for the copy --play makes.
#pragma once

// The game's save file.
inline constexpr const char* kSaveFileName = "セーブデータ.pack";

// The game's record of how far the player got in each stage set.
inline constexpr const char* kSetProgressFileName = "セット記録.pack";
