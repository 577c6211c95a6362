// A stream decoder of the stream kit: 16-bit PCM WAV or MP3 bytes, read a
// bounded chunk at a time, to interleaved stereo at 44.1 kHz as the channel
// plays, so that a stream of any length plays in constant memory.
#pragma once

#include "console/types.h"

#include <functional>
#include <memory>
#include <vector>

// Reads `n` bytes at `offset` into `out`; answers how many it read (fewer at
// the end), -1 on a failure.
using SkReadFn = std::function<s64(u64 offset, u32 n, u8* out)>;

class SkDecoder {
public:
    SkDecoder();
    ~SkDecoder();
    SkDecoder(const SkDecoder&) = delete;
    SkDecoder& operator=(const SkDecoder&) = delete;

    // Recognises the stream from its first bytes; false when it is neither
    // format (or its header is damaged).
    bool open(SkReadFn read, u64 size);
    // Up to `frames` output frames into `out` (2 x frames samples); answers how
    // many it wrote, fewer only at the end of the stream or on a read failure.
    u32 decode(s16* out, u32 frames);
    // No output frame follows (decoding ahead as far as that takes).
    bool finished();
    // The most bytes the decoder's own buffers held at once.
    size_t highWater() const { return highWater_; }

private:
    struct Mp3;
    bool openWav();
    bool openMp3();
    // Appends decoded input frames; false at the end of the input.
    bool fill();
    bool fillWav();
    bool fillMp3();
    bool haveOutputFrame();
    void note();
    void buildTaps();

    SkReadFn read_;
    u64 size_ = 0;
    bool wav_ = false;
    u32 channels_ = 0, rate_ = 0;
    // WAV: the data chunk's bytes and how far they are read.
    u64 dataAt_ = 0, dataBytes_ = 0, dataRead_ = 0;
    std::unique_ptr<Mp3> mp3_;
    u64 fed_ = 0;               // MP3 bytes handed to the decoder
    std::vector<u8> chunk_;     // one read
    std::vector<s16> in_;       // decoded input frames [inBase_, inBase_ + in_.size() / channels_)
    u64 inBase_ = 0;
    bool inputEnded_ = false, failed_ = false;
    u64 out_ = 0;               // output frames written
    // Another rate than the output's is interpolated through a windowed sinc:
    // one row of 2 x half_ taps for each of the phases_ places an output frame
    // can fall between two input frames.
    std::vector<float> taps_;
    u32 phases_ = 0, half_ = 0;
    size_t highWater_ = 0;
};

// The size of one read of a stream's bytes.
inline constexpr u32 kSkReadChunk = 16 * 1024;
