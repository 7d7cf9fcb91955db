// Names on disk are allowed here; a word on screen is not (line 5).
#define NUBERA_ASSET_FOLDER "イメージパック"
inline constexpr const char* kSaveFileName = "セーブデータ.pack";
constexpr const char* kStageFolder = "エディタデータ";
inline constexpr const char* kGreeting = "ようこそ";
