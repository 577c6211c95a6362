// Fuzz target: user-music tag texts. The bytes are an ID3v2 tag walked for
// its title and artist, each then converted to UTF-8; every output must stay
// inside its 128 bytes and end in a 0.
#include "sound/sound_output.h"
#include "sound/user_music.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 16)) return 0;
    std::vector<u8> tag(data, data + size);
    char artist[128] = {}, title[128] = {};
    mp3ReadTagFrames(tag.data(), u32(tag.size()), artist, title);
    if (size >= 10) mp3Id3v2End(tag.data(), size);
    if (size >= 128) mp3HasId3v1(tag.data() + size - 128);
    for (char* text : {artist, title}) {
        char out[kSdTagTextBytes + 8];
        std::memset(out, 0x5a, sizeof out);
        SD_convertTagText(text, out);
        if (std::memchr(out, 0, kSdTagTextBytes) == nullptr) __builtin_trap();
        for (size_t i = kSdTagTextBytes; i < sizeof out; ++i)
            if (u8(out[i]) != 0x5a) __builtin_trap();
    }
    // Raw bytes as a tag text field too.
    char field[kSdTagTextBytes] = {}, out[kSdTagTextBytes] = {};
    std::memcpy(field, data, std::min<size_t>(size, sizeof field - 1));
    SD_convertTagText(field, out);
    return 0;
}
