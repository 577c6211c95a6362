/*
 * Turns the command line into an AppOptions in two stages. appParseOptions looks each argument up
 * in a table that says whether it takes a value, checks and stores that value, and once all
 * arguments are read tests the combinations that cannot work together. Its result tells the caller
 * whether to run, print the usage or the version, or report the message. appApplyDefaults comes
 * afterwards and fills in the folders still empty, so it must see the parsed options first. The
 * usage text is written by hand and has to be kept in step with the table and the checks.
 */
#include "app/options.h"

#include <array>
#include <cerrno>
#include <cstdlib>

namespace {

// The console's twelve system languages by their codes, then the game's own
// languages that no system language reaches: Greek is offered by the program,
// but a console has no Greek system language, so the system stays English.
constexpr std::array<AppLanguage, 13> kLanguages = {{{"ja", 0, -1},
                                                     {"en", 1, -1},
                                                     {"fr", 2, -1},
                                                     {"es", 3, -1},
                                                     {"de", 4, -1},
                                                     {"it", 5, -1},
                                                     {"nl", 6, -1},
                                                     {"pt", 7, -1},
                                                     {"ru", 8, -1},
                                                     {"ko", 9, -1},
                                                     {"zh-t", 10, -1},
                                                     {"zh-s", 11, -1},
                                                     {"el", 1, 13}}};

// Accepts a decimal number only if the whole text is used and the value lies in lo..hi; out is
// written on success alone. strtol by itself would take a leading plus or space, so those are
// turned away first. "12x" fails because the parse stops at the x, and "-5" fails on the range, as
// the callers' lowest bounds are 0 and 1.
bool parseLong(const std::string& s, long lo, long hi, long& out) {
    if (s.empty() || s[0] == '+' || s[0] == ' ') return false;
    // strtol reports overflow through errno but never clears it, so a value left by an earlier
    // call would make a good number look bad.
    errno = 0;
    char* end = nullptr;
    long v = std::strtol(s.c_str(), &end, 10);
    if (errno != 0 || *end != '\0' || v < lo || v > hi) return false;
    out = v;
    return true;
}

}  // namespace

// Names are tried before numbers. A number is used directly as an index, which works because the
// first twelve rows stand in the order of their system codes: "4" gives the row of "de". The range
// ends at 11, so Greek is reached only as "el", which yields system 1 and game 13. Reordering the
// table would break the numeric form.
AppLanguage appLanguageCode(const std::string& code) {
    for (const AppLanguage& l : kLanguages)
        if (code == l.code) return l;
    long n;
    if (parseLong(code, 0, 11, n)) return kLanguages[std::size_t(n)];
    // A system code of -1 marks an unknown language. The game code cannot serve for that, since it
    // is -1 in twelve valid rows as well.
    return {"", -1, -1};
}

std::string appUsage() {
    // Adjacent literals join into one string, so each line needs its own newline. Limits quoted
    // here, such as 127 bytes or instances 1-8, are repeated from the checks in appParseOptions
    // and must change together with them.
    return "usage: qal2010_psp [options]\n"
           "  --disc DIR        folder of \"disc0:\" (default: the sample disc, disc/ beside the program)\n"
           "  --ms DIR          folder of the memory card \"ms0:\" (default: ms0/ beside the program; created when missing)\n"
           "  --ms-locked       the memory card's write-protect switch is on: saves fail and the card stays as it is\n"
           "  --host DIR        folder of the development host \"host0:\" (default: host0/ beside the memory card\n"
           "                    folder, created when missing; the disc's files are never written through it)\n"
           "  --lang CODE       system language: ja en fr es de it nl pt ru ko zh-t zh-s, or 0..11 (default en);\n"
           "                    texts and sound are Italian (it), Spanish (es) or Portuguese (pt), else Spanish;\n"
           "                    el: Greek texts and sound, the system language English\n"
           "  --nickname NAME   the system nickname (at most 127 bytes)\n"
           "  --frames N        stop after N frames (default: run until the program ends)\n"
           "  --until TEXT      stop at the end of the frame that logs a line holding TEXT (with --frames: whichever\n"
           "                    comes first); given again, the texts in turn, each in a later line\n"
           "  --shots DIR       write shot_NNNNN.png of the shown frame every --shot-every frames, and of the last\n"
           "  --shot-every N    frames between screenshots (default 60)\n"
           "  --shots-until N   with --shots: no screenshot after frame N (nor of the last), and the frames after\n"
           "                    it run without drawing (unless a window shows them)\n"
           "  --wav FILE        write the sound output as a 44.1 kHz stereo WAV file\n"
           "  --pad-script FILE drive the pad from a script: lines \"FRAME[-FRAME] BUTTON...\" and\n"
           "                    \"FRAME[-FRAME] stick X Y\" (0..255); frame 1 is the first; '#' starts a comment.\n"
           "                    Buttons: up down left right triangle circle cross square start select l r hold\n"
           "  --window          show the program in a window (implies --realtime)\n"
           "  --no-draw         run without drawing: the display lists run but no pixel is written, for runs\n"
           "                    that want the log and the sound alone (the same as drawn); no --shots or --window\n"
           "  --realtime        tie the console clock to the host clock\n"
           "  --team-select     the menu's match goes through the team select (home, then away) and the\n"
           "                    side select (default: the sample clubs play at once)\n"
           "  --debug-menu      the boot ends in the debug mode-select menu (UP, DOWN, CROSS) in place\n"
           "                    of the title\n"
           "  --adhoc N         be ad hoc instance N (1-8): MAC 02:00:00:00:00:0N, sockets only on 127.0.0.N,\n"
           "                    peers 127.0.0.1-8 (default: no network)\n"
           "  --adhoc-emu 1|2   run the own matching over PDP (1: hellos to known peers, 2: hellos broadcast)\n"
           "  --adhoc-inet      with --adhoc-emu: internet sockets and the access-point control in place of ad hoc\n"
           "  --broker SOCKET   with --adhoc: run on qal-netbroker's stepped clock, all traffic through it\n"
           "                    (without it --adhoc implies --realtime); two instances cannot share a card folder\n"
           "  --usb SOCKET      the USB host (qal-usb-host) listens on this local socket\n"
           "  --usb-send F      with --usb: send F over the USB link and stop, in place of the program\n"
           "  --usb-receive F   with --usb: receive into F over the USB link and stop\n"
           "  --log FILE        write the run's log\n"
           "  --help, --version\n"
           "window keys: arrows = directions, Z = cross, X = circle, C = square, V = triangle,\n"
           "  Enter = start, Backspace = select, Q = L, E = R, W/A/S/D = analog stick, H = hold,\n"
           "  Escape or the close button = quit. Game controllers: the usual layout (A cross, B circle,\n"
           "  X square, Y triangle, shoulders and triggers L/R, back select), left stick = analog stick.\n";
}

// Expects the arguments without the program's name. Everything is gathered in a local copy that
// reaches out only on Run; after Help, Version or Error the caller's options are as they were, and
// message is set only for Error.
AppParse appParseOptions(const std::vector<std::string>& args, AppOptions& out, std::string& message) {
    enum class Kind { Flag, Text, Number };
    struct OptionDef {
        const char* name;
        Kind kind;
    };
    // The kind decides whether a value is read and how it is checked. A new option needs a row
    // here and a branch in the chain below: without the row it is refused as unknown, without the
    // branch it is accepted and has no effect.
    static const OptionDef defs[] = {
        {"--disc", Kind::Text},       {"--ms", Kind::Text},         {"--ms-locked", Kind::Flag},         {"--host", Kind::Text},
        {"--lang", Kind::Text},       {"--nickname", Kind::Text},   {"--frames", Kind::Number},
        {"--until", Kind::Text},
        {"--shots", Kind::Text},      {"--shot-every", Kind::Number}, {"--shots-until", Kind::Number}, {"--wav", Kind::Text},
        {"--pad-script", Kind::Text}, {"--window", Kind::Flag},     {"--no-draw", Kind::Flag},     {"--realtime", Kind::Flag},
        {"--team-select", Kind::Flag}, {"--debug-menu", Kind::Flag},
        {"--adhoc", Kind::Number},    {"--adhoc-emu", Kind::Number},
        {"--adhoc-inet", Kind::Flag},  {"--broker", Kind::Text},  {"--usb", Kind::Text},        {"--usb-send", Kind::Text},   {"--usb-receive", Kind::Text},
        {"--log", Kind::Text},        {"--help", Kind::Flag},       {"--version", Kind::Flag},
    };
    AppOptions opt;
    bool help = false, version = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string arg = args[i];
        std::string value;
        bool inlineValue = false;
        if (arg.rfind("--", 0) == 0) {
            // The split is at the first equals sign, so the value may hold more of them:
            // "--log=a=b" gives the option "--log" and the value "a=b".
            std::size_t eq = arg.find('=');
            if (eq != std::string::npos) {
                value = arg.substr(eq + 1);
                arg = arg.substr(0, eq);
                inlineValue = true;
            }
        }
        const OptionDef* def = nullptr;
        for (const OptionDef& d : defs)
            if (arg == d.name) def = &d;
        if (!def) {
            // Quotes the argument as typed, since arg may already have lost its "=value" part.
            message = (arg.rfind("-", 0) == 0 ? "unknown option " : "unexpected argument ") + args[i];
            return AppParse::Error;
        }
        if (def->kind == Kind::Flag) {
            // Even an empty value counts, so "--window=" is refused too; that is why inlineValue
            // is kept apart from the text of value.
            if (inlineValue) {
                message = arg + " takes no value";
                return AppParse::Error;
            }
        } else if (!inlineValue) {
            if (i + 1 >= args.size()) {
                message = arg + " needs a value";
                return AppParse::Error;
            }
            // The following argument is taken whatever it looks like, and the increment keeps the
            // loop from reading it again as an option. "--shots --window" therefore names a folder
            // called "--window".
            value = args[++i];
        }
        // Catches both "--disc=" and a separate empty argument. An empty number needs no case
        // here, because parseLong refuses it.
        if (def->kind == Kind::Text && value.empty()) {
            message = arg + " needs a value";
            return AppParse::Error;
        }
        long n = 0;
        // Zero cannot be given for any numeric option, which leaves it free to mean "not set" in
        // the checks below and in the front end, where shotsUntil == 0 means no limit. The upper
        // bound also fits an int, so the narrowing casts below lose nothing.
        if (def->kind == Kind::Number && !parseLong(value, 1, 1000000000L, n)) {
            message = arg + " needs a whole number from 1, not \"" + value + "\"";
            return AppParse::Error;
        }
        // A repeated option overwrites its earlier value, except --until, whose texts are
        // collected in the order given. Flags can only be switched on.
        if (arg == "--disc") opt.disc = value;
        else if (arg == "--ms") opt.ms = value;
        else if (arg == "--ms-locked") opt.msLocked = true;
        else if (arg == "--host") opt.host = value;
        else if (arg == "--lang") {
            const AppLanguage l = appLanguageCode(value);
            if (l.system < 0) {
                message = "unknown language \"" + value + "\" (ja en fr es de it nl pt ru ko zh-t zh-s el, or 0..11)";
                return AppParse::Error;
            }
            opt.language = l.system;
            opt.gameLanguage = l.game;
        } else if (arg == "--nickname") {
            // Counts bytes, not characters, so a name with multi-byte characters reaches the limit
            // sooner.
            if (value.size() > 127) {
                message = "--nickname is longer than 127 bytes";
                return AppParse::Error;
            }
            opt.nickname = value;
        } else if (arg == "--frames") opt.frames = n;
        else if (arg == "--until") opt.until.push_back(value);
        else if (arg == "--shots") opt.shots = value;
        else if (arg == "--shot-every") opt.shotEvery = int(n);
        else if (arg == "--shots-until") opt.shotsUntil = n;
        else if (arg == "--wav") opt.wav = value;
        else if (arg == "--pad-script") opt.padScript = value;
        else if (arg == "--window") opt.window = opt.realtime = true;
        else if (arg == "--realtime") opt.realtime = true;
        else if (arg == "--no-draw") opt.noDraw = true;
        else if (arg == "--team-select") opt.teamSelect = true;
        else if (arg == "--debug-menu") opt.debugMenu = true;
        else if (arg == "--adhoc") {
            // The lower end was settled by the common number check, so only the upper one is left
            // to test.
            if (n > 8) {
                message = "--adhoc takes an instance from 1 to 8";
                return AppParse::Error;
            }
            opt.adhoc = int(n);
        } else if (arg == "--adhoc-emu") {
            if (n > 2) {
                message = "--adhoc-emu takes 1 or 2";
                return AppParse::Error;
            }
            opt.adhocEmu = int(n);
        } else if (arg == "--adhoc-inet") opt.adhocInet = true;
        else if (arg == "--broker") opt.broker = value;
        else if (arg == "--usb") opt.usb = value;
        else if (arg == "--usb-send") opt.usbSend = value;
        else if (arg == "--usb-receive") opt.usbReceive = value;
        else if (arg == "--log") opt.log = value;
        else if (arg == "--help") help = true;
        else if (arg == "--version") version = true;
    }
    // Tested after the loop, so a malformed argument anywhere still gives Error, even beside
    // --help. It comes ahead of the combination checks, so asking for help works with an
    // incomplete set of options. With both flags given, help wins.
    if (help) return AppParse::Help;
    if (version) return AppParse::Version;
    // The combinations are tested once all arguments are in, so the order on the command line does
    // not matter.
    if (!opt.broker.empty() && !opt.adhoc) {
        message = "--broker needs --adhoc N";
        return AppParse::Error;
    }
    // Only the window is refused. --realtime beside --broker passes, and feConsoleMain then
    // switches real time off in favour of the broker's gate.
    if (!opt.broker.empty() && opt.window) {
        message = "--broker steps the clock: no --window";
        return AppParse::Error;
    }
    if (opt.shotsUntil > 0 && opt.shots.empty()) {
        message = "--shots-until needs --shots DIR";
        return AppParse::Error;
    }
    if (opt.noDraw && (!opt.shots.empty() || opt.window)) {
        // If both were given, the message names the window.
        message = opt.window ? "--no-draw draws nothing: no --window" : "--no-draw draws nothing: no --shots";
        return AppParse::Error;
    }
    // "--adhoc 2" alone thus runs on the host's clock, while with a broker the setting is left as
    // given.
    if (opt.adhoc && opt.broker.empty()) opt.realtime = true;  // peers on other clocks: the host's
    if (opt.adhocInet && !opt.adhocEmu) {
        message = "--adhoc-inet runs the own matching: give --adhoc-emu 1 or 2";
        return AppParse::Error;
    }
    if (!opt.usbSend.empty() && !opt.usbReceive.empty()) {
        message = "--usb-send and --usb-receive: one transfer at a time";
        return AppParse::Error;
    }
    // Only the transfers depend on the socket. --usb by itself is accepted, and feConsoleMain then
    // runs the program as usual.
    if ((!opt.usbSend.empty() || !opt.usbReceive.empty()) && opt.usb.empty()) {
        message = "--usb-send and --usb-receive need --usb SOCKET";
        return AppParse::Error;
    }
    out = opt;
    return AppParse::Run;
}

// Fills only what is still empty, so a folder named by the user is kept. The card must be settled
// before the host, whose default is derived from it. exeDir is expected without a trailing slash.
void appApplyDefaults(AppOptions& opt, const std::string& exeDir) {
    if (opt.disc.empty()) opt.disc = exeDir + "/disc";
    if (opt.ms.empty()) opt.ms = exeDir + "/ms0";
    if (opt.host.empty()) {
        std::string::size_type slash = opt.ms.find_last_of('/');
        // Swaps the last part of the card's path and keeps the slash before it: "/data/ms0" gives
        // "/data/host0" and "/ms0" gives "/host0". A bare "ms0" has no slash and gives "host0",
        // relative to the current directory like the card itself.
        opt.host = (slash == std::string::npos ? std::string() : opt.ms.substr(0, slash + 1)) + "host0";
        // Tells main to create this folder when missing, where one named by the user has to exist.
        opt.hostDefaulted = true;
    }
}
