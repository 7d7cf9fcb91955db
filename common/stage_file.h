// The editor's stage file: 361 cells column by column, then ballSpeed, then paddleIndex, little-endian.
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/tiles.h"

inline constexpr int kStageFileBytes = 1452;
inline constexpr int kStageSpeedMin = 1, kStageSpeedMax = 4;
inline constexpr int kStagePaddleMin = 0, kStagePaddleMax = 6;

// The record as both programs keep it in memory; cells[19c + r] is column c, row r.
struct EditorStageFile {
  TileCode cells[kGridCells];
  std::int32_t ballSpeed;
  std::int32_t paddleIndex;
};
static_assert(sizeof(EditorStageFile) == kStageFileBytes);

// Every cell -1 (empty); speed and paddle stay. The editor's fresh grid, New and Clear.
void SetAllCellsEmpty(EditorStageFile& record);

inline constexpr int StageFileIndex(int column, int row) { return kGridRows * column + row; }

// The record's 1452 file bytes.
void EncodeStageFile(const EditorStageFile& record, std::uint8_t out[kStageFileBytes]);

// Lays the first `size` bytes of a file over the record; the bytes it does not reach keep their value
// (a short file replaces only the leading part). size is at most kStageFileBytes.
void OverlayStageFile(EditorStageFile& record, const std::uint8_t* bytes, std::size_t size);

// Reads at most 1452 bytes of the file over the record. False when the file cannot be opened
// (the record is then unchanged).
bool ReadStageFile(const char* path, EditorStageFile& record);

// Writes the whole record, replacing the file only once the new one is complete. False on any failure.
bool WriteStageFile(const char* path, const EditorStageFile& record);

// The game's copy: play grid row by row <- file column by column, all 361 cells as they are.
void CopyStageFileToGrid(const EditorStageFile& record, StageGrid& grid);

// A name that would leave the stage folder: it holds '/' or '\'.
bool StageNameHasSeparator(const char* name);

// The ending of a stage file's name in the stage folder.
inline constexpr const char* kStageFileExtension = ".dat";
// "エディタデータ/" + name + ".dat" into out; false when it does not fit.
inline constexpr const char* kStageFolder = "エディタデータ";
bool MakeStagePath(const char* name, char* out, std::size_t outSize);
