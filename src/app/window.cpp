/*
 * Runs SDL on the calling thread and the console on a second one, with the FrontEnd object between
 * them. Input words go to the console, and finished pictures come back under pictureLock. Closing
 * the window only asks the program to quit; the loop goes on until the console reports that it is
 * done, and the thread is joined before SDL is taken down. Sound takes its own way, from an audio
 * callback into SDL's queue. Without SDL2 two stubs stand in and report that there is no window.
 */
#include "app/window.h"

#include "app/program.h"
#include "app/screenshot.h"
#include "console/audio.h"
#include "console/ctrl.h"
#include "console/log.h"

#ifdef QAL_HAVE_SDL2

#include <SDL.h>

#include <cstdlib>
#include <map>
#include <thread>
#include <vector>

namespace {

constexpr int kScale = 2;

struct KeyBit {
    SDL_Scancode key;
    u32 bit;
};
constexpr KeyBit kKeys[] = {
    {SDL_SCANCODE_UP, PSP_CTRL_UP},
    {SDL_SCANCODE_RIGHT, PSP_CTRL_RIGHT},
    {SDL_SCANCODE_DOWN, PSP_CTRL_DOWN},
    {SDL_SCANCODE_LEFT, PSP_CTRL_LEFT},
    {SDL_SCANCODE_Z, PSP_CTRL_CROSS},
    {SDL_SCANCODE_X, PSP_CTRL_CIRCLE},
    {SDL_SCANCODE_C, PSP_CTRL_SQUARE},
    {SDL_SCANCODE_V, PSP_CTRL_TRIANGLE},
    {SDL_SCANCODE_RETURN, PSP_CTRL_START},
    {SDL_SCANCODE_BACKSPACE, PSP_CTRL_SELECT},
    {SDL_SCANCODE_Q, PSP_CTRL_LTRIGGER},
    {SDL_SCANCODE_E, PSP_CTRL_RTRIGGER},
    {SDL_SCANCODE_H, PSP_CTRL_HOLD},
};

struct PadBit {
    SDL_GameControllerButton button;
    u32 bit;
};
constexpr PadBit kPadButtons[] = {
    {SDL_CONTROLLER_BUTTON_DPAD_UP, PSP_CTRL_UP},
    {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, PSP_CTRL_RIGHT},
    {SDL_CONTROLLER_BUTTON_DPAD_DOWN, PSP_CTRL_DOWN},
    {SDL_CONTROLLER_BUTTON_DPAD_LEFT, PSP_CTRL_LEFT},
    {SDL_CONTROLLER_BUTTON_A, PSP_CTRL_CROSS},
    {SDL_CONTROLLER_BUTTON_B, PSP_CTRL_CIRCLE},
    {SDL_CONTROLLER_BUTTON_X, PSP_CTRL_SQUARE},
    {SDL_CONTROLLER_BUTTON_Y, PSP_CTRL_TRIANGLE},
    {SDL_CONTROLLER_BUTTON_START, PSP_CTRL_START},
    {SDL_CONTROLLER_BUTTON_BACK, PSP_CTRL_SELECT},
    {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, PSP_CTRL_LTRIGGER},
    {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, PSP_CTRL_RTRIGGER},
};

// Maps -32768..32767 to 0..255, with 0 landing on the centre: 32768 >> 8 = 128. The sum is made in
// int because it does not fit 16 bits.
u8 axisToStick(Sint16 v) { return u8((int(v) + 32768) >> 8); }

// Reads the keyboard and every open controller into the front end's input words.
void pollInput(FrontEnd& fe, const std::map<SDL_JoystickID, SDL_GameController*>& pads) {
    const Uint8* keys = SDL_GetKeyboardState(nullptr);
    u32 buttons = 0;
    for (const KeyBit& k : kKeys)
        if (keys[k.key]) buttons |= k.bit;
    // 128 is the centre. With opposite keys held, the later test wins: D over A and S over W.
    int kx = 128, ky = 128;
    if (keys[SDL_SCANCODE_A]) kx = 0;
    if (keys[SDL_SCANCODE_D]) kx = 255;
    if (keys[SDL_SCANCODE_W]) ky = 0;
    if (keys[SDL_SCANCODE_S]) ky = 255;
    int px = 128, py = 128;
    // Buttons of all controllers are merged. For the stick, the last controller in the map that is
    // outside its dead zone wins, with both of its axes.
    for (auto& [id, pad] : pads) {
        for (const PadBit& b : kPadButtons)
            if (SDL_GameControllerGetButton(pad, b.button)) buttons |= b.bit;
        // SDL reports triggers as axes from 0 to 32767, so about half a press counts as the
        // button.
        if (SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_TRIGGERLEFT) > 16000) buttons |= PSP_CTRL_LTRIGGER;
        if (SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_TRIGGERRIGHT) > 16000) buttons |= PSP_CTRL_RTRIGGER;
        int x = axisToStick(SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_LEFTX));
        int y = axisToStick(SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_LEFTY));
        // A small dead zone, so a controller at rest leaves the stick centred.
        if (std::abs(x - 128) > 12 || std::abs(y - 128) > 12) px = x, py = y;
    }
    // The keyboard takes the whole stick: with any direction key moving it, neither axis comes
    // from a controller.
    if (kx == 128 && ky == 128) kx = px, ky = py;
    fe.windowButtons = buttons;
    // X is in the low byte and Y in the next one, so a stick at rest is 0x8080.
    fe.windowStick = u32(kx) | u32(ky) << 8;
}

}  // namespace

bool appWindowAvailable() { return true; }

bool appRunWindow(FrontEnd& fe, std::string& error) {
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER) != 0) {
        error = std::string("--window: no display is available (") + SDL_GetError() + ")";
        return false;
    }
    // Without a display SDL falls back to a window nobody can see; only an
    // explicit SDL_VIDEODRIVER may choose one.
    const char* driver = SDL_GetCurrentVideoDriver();
    const std::string chosen = driver ? driver : "";
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    // A driver without a display is accepted only when the environment names exactly that driver.
    if ((chosen == "offscreen" || chosen == "dummy") && !(asked && chosen == asked)) {
        error = "--window: no display is available (set DISPLAY or WAYLAND_DISPLAY, or run headless without --window)";
        SDL_Quit();
        return false;
    }
    SDL_Window* win = SDL_CreateWindow("qal2010_psp", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                       kShotWidth * kScale, kShotHeight * kScale, SDL_WINDOW_RESIZABLE);
    // Each step depends on the one before, so a failure anywhere ends with a null texture and one
    // cleanup branch serves all three. That branch reads SDL's error text before its own calls can
    // change it.
    SDL_Renderer* ren = win ? SDL_CreateRenderer(win, -1, 0) : nullptr;
    SDL_Texture* tex = ren ? SDL_CreateTexture(ren, SDL_PIXELFORMAT_RGB24, SDL_TEXTUREACCESS_STREAMING, kShotWidth,
                                               kShotHeight)
                           : nullptr;
    if (!tex) {
        error = std::string("cannot open a window: ") + SDL_GetError();
        if (ren) SDL_DestroyRenderer(ren);
        if (win) SDL_DestroyWindow(win);
        SDL_Quit();
        return false;
    }
    // Drawing stays in 480x272 coordinates; SDL scales it to the window and keeps the shape when
    // the window is resized.
    SDL_RenderSetLogicalSize(ren, kShotWidth, kShotHeight);

    // Sound goes to the device unless it is being written to a file.
    SDL_AudioDeviceID dev = 0;
    // Sound is optional: if the subsystem or the device does not open, the window runs on without
    // it.
    if (fe.opt.wav.empty() && SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
        SDL_AudioSpec want{};
        want.freq = 44100;
        want.format = AUDIO_S16SYS;
        want.channels = 2;
        want.samples = 1024;
        dev = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
        if (dev) {
            // A device that falls behind drops frames rather than growing its delay.
            audio::openDevice([dev](const s16* frames, u32 count) {
                // A stereo frame is 4 bytes, so the limit of 44100 bytes is 11025 frames, a
                // quarter of a second.
                if (SDL_GetQueuedAudioSize(dev) < 44100 * 4 / 4) SDL_QueueAudio(dev, frames, count * 4);
            });
            // A little silence ahead absorbs the host's scheduling jitter.
            std::vector<s16> lead(2 * 2048, 0);
            // 2048 stereo frames, about 46 ms. They are queued before the device is unpaused, so
            // playback begins with them.
            SDL_QueueAudio(dev, lead.data(), Uint32(lead.size() * 2));
            SDL_PauseAudioDevice(dev, 0);
        } else {
            logf("window: no audio device: %s", SDL_GetError());
        }
    }

    // Set before the thread starts, so the console sees it from its first frame.
    fe.wantPicture = true;
    std::thread console([&fe] { feConsoleMain(fe); });

    std::map<SDL_JoystickID, SDL_GameController*> pads;
    u64 shown = 0;
    while (!fe.consoleDone) {
        bool redraw = false;
        SDL_Event ev;
        // Waits at most 4 ms for a first event and then drains the queue. The timeout keeps input
        // and pictures moving when no events arrive, without a busy loop.
        bool got = SDL_WaitEventTimeout(&ev, 4) != 0;
        while (got) {
            if (ev.type == SDL_QUIT) appRequestQuit();
            if (ev.type == SDL_KEYDOWN && ev.key.keysym.scancode == SDL_SCANCODE_ESCAPE) appRequestQuit();
            if (ev.type == SDL_WINDOWEVENT) redraw = true;
            if (ev.type == SDL_CONTROLLERDEVICEADDED) {
                // For an added controller `which` is a device index, for a removed one an instance
                // id. The map is therefore keyed by the instance id, which the removal can look
                // up.
                if (SDL_GameController* p = SDL_GameControllerOpen(ev.cdevice.which))
                    pads[SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(p))] = p;
            }
            if (ev.type == SDL_CONTROLLERDEVICEREMOVED) {
                auto it = pads.find(ev.cdevice.which);
                if (it != pads.end()) {
                    SDL_GameControllerClose(it->second);
                    pads.erase(it);
                }
            }
            got = SDL_PollEvent(&ev) != 0;
        }
        pollInput(fe, pads);
        {
            // The upload happens under the lock because the console thread shares the picture.
            // Drawing waits until the lock is released, so a slow present does not hold up the
            // console.
            std::lock_guard lock(fe.pictureLock);
            // A picture is uploaded once per frame number, and only at full size, as the texture
            // update reads 480 * 272 * 3 bytes.
            if (fe.pictureFrame != shown && fe.picture.size() == std::size_t(kShotWidth) * kShotHeight * 3) {
                SDL_UpdateTexture(tex, nullptr, fe.picture.data(), kShotWidth * 3);
                shown = fe.pictureFrame;
                redraw = true;
            }
        }
        if (redraw) {
            SDL_RenderClear(ren);
            SDL_RenderCopy(ren, tex, nullptr, nullptr);
            SDL_RenderPresent(ren);
        }
    }
    appRequestQuit();
    // The order matters: the console thread ends, then the audio hook is closed, and only then the
    // device that the hook holds.
    console.join();
    if (dev) {
        audio::close();
        SDL_CloseAudioDevice(dev);
    }
    for (auto& [id, pad] : pads) SDL_GameControllerClose(pad);
    SDL_DestroyTexture(tex);
    SDL_DestroyRenderer(ren);
    SDL_DestroyWindow(win);
    SDL_Quit();
    return true;
}

#else

bool appWindowAvailable() { return false; }

bool appRunWindow(FrontEnd&, std::string& error) {
    error = "this build has no window support (SDL2 was not found)";
    return false;
}

#endif
