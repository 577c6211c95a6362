// What the headless runner and the window share: the console side of the
// front end (frame counting, pad input, screenshots, the window's picture).
#pragma once

#include "app/options.h"
#include "app/pad_script.h"

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

struct FrontEnd {
    AppOptions opt;
    PadScript script;

    std::atomic<u64> frame{0};  // the program's frames done so far
    u64 lastShot = 0;           // frame of the last screenshot, 0 for none
    u64 shotsWritten = 0;
    std::string shotError;      // the first failure, reported at the end
    std::string failure;        // why the program stopped, when it could not go on

    // Window input, written by the window thread and read before each frame.
    std::atomic<u32> windowButtons{0};
    std::atomic<u32> windowStick{0x8080};  // x | y << 8

    // The window's copy of the shown picture (8-bit RGB, 480x272).
    std::mutex pictureLock;
    std::vector<u8> picture;
    u64 pictureFrame = 0;
    bool wantPicture = false;

    std::atomic<bool> consoleDone{false};
};

// Boots the console on the calling host thread, runs the program until it
// ends or a quit is requested, takes the last screenshot and stops the kernel.
void feConsoleMain(FrontEnd& fe);
