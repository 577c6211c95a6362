// 16-bit PCM WAV files for the tools: read (any rate, mixed down to mono or as
// it stands) and write (mono or stereo), through a temporary file so that a
// failure leaves nothing.
#pragma once

#include "console/types.h"

#include <string>
#include <vector>

namespace wavio {

bool read(const std::string& path, std::vector<s16>& mono, u32& rate, std::string& error);
// Every channel as it stands, interleaved.
bool readInterleaved(const std::string& path, std::vector<s16>& pcm, u32& channels, u32& rate, std::string& error);
bool write(const std::string& path, const std::vector<s16>& samples, u32 channels, u32 rate, std::string& error);
// Writes bytes through a temporary file beside `path`.
bool writeFile(const std::string& path, const std::vector<u8>& bytes, std::string& error);

}  // namespace wavio
