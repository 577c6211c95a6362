// A stand-alone stadium scene for the tools, tests and benchmarks: a console
// with the display core and heaps, the scene files handed to the scene's own
// load callbacks, the scene built and started, and frames drawn by its tasks
// from the fixed broadcast view.
#pragma once

#include "console/types.h"
#include "texture_writer.h"

#include <map>
#include <string>
#include <vector>

namespace scnr {

struct Conditions {
    int stadium = 0;
    bool night = false;
    int preset = 0;
    int crowd[2] = {0, 0};
};

// Boots the console (call end() after); false with a message.
bool begin(std::string* why);
void end();
// Loads the files a scene of `c` needs from `files` (by file id), expands and
// starts it; false with the first file missing.
bool start(const std::map<u32, std::vector<u8>>& files, const Conditions& c, std::string* why);
void stop();
// The camera of the frames (game units); null: the broadcast view.
void setCamera(const f32* eye, const f32* target);
// One frame of the scene's tasks into the draw buffer.
void frame();
texw::Picture grab();
// Plays the camera sequence of prop set `kind` to its end, a picture a frame;
// false when the scene has no such sequence.
bool sequence(int kind, std::vector<texw::Picture>* out, std::string* why);
// Where a point of game space lands on the screen of the last frame.
bool project(f32 x, f32 y, f32 z, int* sx, int* sy);

}  // namespace scnr
