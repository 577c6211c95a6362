// A description of a stadium scene file through the scene's own readers: the
// container's members expanded and each told by its contents, or the reason
// the file is refused.
#pragma once

#include "console/types.h"

#include <string>
#include <vector>

// Needs console memory with heap 5 (it makes both when absent).
bool stadiumInfo(const std::vector<u8>& file, std::string* out, std::string* why);
