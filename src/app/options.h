// The command line of qal2010_psp.
#pragma once

#include <string>
#include <vector>

struct AppOptions {
    std::string disc;       // host folder of "disc0:"
    std::string ms;         // host folder of "ms0:" (created when missing)
    bool msLocked = false;  // the card's write-protect switch
    std::string host;       // host folder of "host0:"
    bool hostDefaulted = false;  // host is the default folder beside the card (created when missing)
    int language = 1;       // system language 0..11 (1 English)
    int gameLanguage = -1;  // game language chosen over the system language's; -1 none
    std::string nickname;   // empty: the system's own
    long frames = -1;       // frames to run; -1 until the program ends
    std::vector<std::string> until;   // stop once lines holding these have been logged, in turn
    std::string shots;      // folder for PNG screenshots; empty: none
    int shotEvery = 60;
    long shotsUntil = 0;    // the last frame shot, the frames after it not drawn; 0: shots to the end
    std::string wav;        // sound capture; empty: none
    std::string padScript;
    bool window = false;
    bool noDraw = false;    // the lists run but nothing is drawn (no picture is asked for)
    bool realtime = false;
    bool teamSelect = false;   // the menu's match goes through the team and side select
    bool debugMenu = false;    // the boot ends in the debug mode-select menu
    int adhoc = 0;     // ad hoc instance 1..8; 0 none
    int adhocEmu = 0;  // the own matching: 0 off, 1 or 2
    bool adhocInet = false;  // with the own matching: internet sockets
    std::string broker;      // qal-netbroker's socket: the stepped clock; empty: the host clock with --adhoc
    std::string usb, usbSend, usbReceive;  // one USB transfer in place of the run
    std::string log;
};

enum class AppParse { Run, Help, Version, Error };

// Parses the arguments after the program name; both "--opt value" and
// "--opt=value" are accepted. On Error, `message` says what was wrong.
AppParse appParseOptions(const std::vector<std::string>& args, AppOptions& out, std::string& message);

// Fills the folders left out: disc = <exeDir>/disc, ms = <exeDir>/ms0, host =
// host0 beside the card folder.
void appApplyDefaults(AppOptions& opt, const std::string& exeDir);

struct AppLanguage {
    const char* code;
    int system;   // the console's system language 0..11; -1 for an unknown code
    int game;     // a game language chosen over the system language's; -1 none
};
// "en", "zh-s", "el", "3" ...
AppLanguage appLanguageCode(const std::string& code);

std::string appUsage();
