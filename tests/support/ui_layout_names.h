// The ui library's text layout under the names the window backend's older tests call it by.
#pragma once

#include "ui/dialog.h"
#include "ui/text_layout.h"

namespace sdl_detail {
using ui::AppendTyped;
using ui::RemoveLastCharacter;
using ui::TextWidthFn;
using ui::WrapText;
}  // namespace sdl_detail
