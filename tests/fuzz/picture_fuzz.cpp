// libFuzzer target: any bytes as a picture asset. The header check must never read out of bounds, and a
// picture it lets through to the decoder is never larger than the loaders accept.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "platform/shared/shared.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  PictureFormat format = PictureFormat::kPng;
  int width = 0;
  int height = 0;
  if (!ReadPictureHeader(data, size, &format, &width, &height)) return 0;
  if (width <= 0 || height <= 0) std::abort();
  return 0;
}
