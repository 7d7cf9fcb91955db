// The stage-name prompt: the folder listing turned into the line input's list, thumbnails by tile picture.
#include "game/play/stage_prompt.h"

#include "common/stage_folder.h"
#include "common/tiles.h"
#include "ui/ui_text.h"

namespace play {

namespace {

constexpr int kThumbnailCells = kInputThumbnailSide * kInputThumbnailSide;
static_assert(kInputThumbnailSide == kGridColumns && kInputThumbnailSide == kGridRows);
static_assert(kInputListMaxEntries >= kStageListMaxEntries);

StageListing g_listing;
int g_thumbnails[kStageListMaxEntries][kThumbnailCells];
InputListEntry g_entries[kStageListMaxEntries];

// Row by row, as the prompt draws it; a hidden block shows as the editor shows it, codes without a picture
// as nothing.
void MakeThumbnail(const EditorStageFile& record, const int* tileSheet, int (&out)[kThumbnailCells]) {
  for (int row = 0; row < kGridRows; ++row) {
    for (int column = 0; column < kGridColumns; ++column) {
      const int cell = EditorSheetCell(record.cells[StageFileIndex(column, row)]);
      const bool drawn = tileSheet != nullptr && cell >= 0 && cell < kTileSheetCells;
      out[row * kGridColumns + column] = drawn ? tileSheet[cell] : kInvalidHandle;
    }
  }
}

}  // namespace

int AskStageName(int x, int y, int maxBytes, char* buffer, int bufferSize, int cancelable, const int* tileSheet,
                 const StagePromptPanel& panel) {
  ListStageFolder(g_listing, maxBytes);
  for (int i = 0; i < g_listing.count; ++i) {
    MakeThumbnail(g_listing.entries[i].record, tileSheet, g_thumbnails[i]);
    g_entries[i] = InputListEntry{g_listing.entries[i].name, g_listing.entries[i].date, g_thumbnails[i]};
  }
  const InputList list{g_entries,    g_listing.count, panel.x,          panel.y, panel.width, panel.height,
                       ui::Text(ui::TextId::kStageListTitle), ui::Text(ui::TextId::kStageListEmpty)};
  return InputText(x, y, maxBytes, buffer, bufferSize, cancelable, &list);
}

}  // namespace play
