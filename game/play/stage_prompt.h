// The stage-name prompt both programs show: the platform's line input with the stage folder's list beside it.
#pragma once

#include "platform/platform.h"
#include "ui/dialog.h"

namespace play {

// Where the list goes on the prompt's screen (picture pixels).
struct StagePromptPanel {
  int x, y, width, height;
};

// Called by the game's editor-stage entry and by the editor's New, Open and Save As in place of InputText,
// with InputText's arguments and result: lists the stage folder (names a prompt of maxBytes could take,
// newest first, each with its date and a thumbnail drawn from tileSheet, the tile sheet's handles by code)
// and asks with that list in `panel`. Nothing is allocated. Headless: InputText answers from the script.
int AskStageName(int x, int y, int maxBytes, char* buffer, int bufferSize, int cancelable, const int* tileSheet,
                 const StagePromptPanel& panel);

}  // namespace play
