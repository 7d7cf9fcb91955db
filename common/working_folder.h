// Names of what the working folder holds besides the stage folder, for the programs and for the copy --play makes.
#pragma once

// The folder of pictures, sounds and music, and its archive. A macro too, so that the programs' asset paths
// are written as NUBERA_ASSET_FOLDER "\\name.png" with the folder's name in this one place.
#define NUBERA_ASSET_FOLDER "イメージパック"
inline constexpr const char* kAssetFolderName = NUBERA_ASSET_FOLDER;
inline constexpr const char* kAssetArchiveName = NUBERA_ASSET_FOLDER ".pack";

// The game's save file.
inline constexpr const char* kSaveFileName = "セーブデータ.pack";

// The game's record of how far the player got in each stage set.
inline constexpr const char* kSetProgressFileName = "セット記録.pack";

// The music the game plays at start-up, beside the assets in the working folder.
inline constexpr const char* kStartMusicName = "zettai.mid";
