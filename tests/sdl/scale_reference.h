// The first, plain way of drawing the picture between whole scales, kept by the tests to check the fast one
// against, pixel for pixel.
#pragma once

#include <cstdint>

#include "platform/sdl/sdl_internal.h"

// What ScalePicture draws for a view between whole scales that lies inside the buffer, made one picture row
// at a time: each row enlarged column run by column run, then window rows copied or mixed from two of them.
void ReferenceScaleBetweenWholeScales(std::uint32_t* dst, int w, int h, int pitch, std::uint32_t alpha,
                                      const std::uint32_t* pixels, const sdl_detail::View& view, int windowTop,
                                      int windowBottom);
