// The window icon each program carries: defined once per executable (its main.cpp), drawn by the asset code.
#pragma once

#include <cstdint>

// Draws the program's icon into size x size ARGB8888 pixels (row by row).
void DrawProgramIcon(std::uint32_t* argb, int size);
