// Makes an asset archive from a folder: Shift-JIS names, files packed whenever that makes them smaller.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/archive.h"

// The archive bytes of every file and folder below `folder`, scrambled with `key`. On failure: false and
// a one-line reason in `error` (a name that Shift-JIS cannot hold, an unreadable file, a size over 4 GiB).
bool BuildArchive(const std::string& folder, const std::uint8_t key[kArchiveKeyBytes], std::vector<std::uint8_t>& out,
                  std::string& error);
