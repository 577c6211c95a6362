// Compressor for archive members, the inverse of laylaExpand.
#pragma once

#include "console/types.h"

#include <vector>

// The compressed member for data, or an empty vector when compression does not
// pay (data of 256 bytes or less, a member no smaller than the data) or when
// the result could not be expanded in place in a buffer of the data's size.
std::vector<u8> laylaCompress(const u8* data, std::size_t size);
inline std::vector<u8> laylaCompress(const std::vector<u8>& data) { return laylaCompress(data.data(), data.size()); }
