// The two programs' icons, drawn in code so the window icon, the desktop icons and the asset files agree.
#pragma once

#include <cstdint>

void DrawGameIcon(std::uint32_t* argb, int size);
void DrawEditorIcon(std::uint32_t* argb, int size);
