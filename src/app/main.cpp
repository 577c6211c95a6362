// qal2010_psp: the command line, the console's set-up and the front ends.
#include "app/frontend.h"
#include "app/options.h"
#include "app/program.h"
#include "app/wav_file.h"
#include "app/window.h"
#include "console/audio.h"
#include "console/ge/ge.h"
#include "console/io.h"
#include "console/log.h"
#include "console/memory.h"
#include "console/netbroker.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Returns the status it is given, so a caller can report and leave in one statement. In main,
// status 2 stands for a command line or an input that cannot be used as given, and 1 for something
// that failed while setting up or running.
int fail(int status, const std::string& message) {
    std::fprintf(stderr, "qal2010_psp: %s\n", message.c_str());
    return status;
}

// Follows the link Linux keeps to the running binary, so the default folders depend on where the
// program lies and not on the directory it was started from. When the link cannot be read, the
// current directory stands in.
std::string exeDir() {
    std::error_code ec;
    fs::path p = fs::read_symlink("/proc/self/exe", ec);
    return ec ? std::string(".") : p.parent_path().string();
}

// For folders that must already be there: nothing is created. The error_code overloads keep a
// missing path or a denied one from throwing, and the second query only picks the wording, a plain
// file at that path against nothing at all.
bool checkFolder(const std::string& dir, const char* what, std::string& error) {
    std::error_code ec;
    if (fs::is_directory(dir, ec)) return true;
    error = std::string("the ") + what + " folder " + dir + (fs::exists(dir, ec) ? " is not a folder" : " does not exist");
    return false;
}

bool makeFolder(const std::string& dir, const char* what, std::string& error) {
    std::error_code ec;
    fs::create_directories(dir, ec);
    // The result is judged by what is there afterwards, because create_directories also returns
    // false when the folder already existed, which is a success here.
    if (!fs::is_directory(dir, ec)) {
        error = std::string("cannot create the ") + what + " folder " + dir;
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    FrontEnd fe;
    std::string message;
    switch (appParseOptions(std::vector<std::string>(argv + 1, argv + argc), fe.opt, message)) {
    case AppParse::Help:
        std::fputs(appUsage().c_str(), stdout);
        return 0;
    case AppParse::Version:
        std::printf("qal2010_psp %s\n", QAL_VERSION);
        return 0;
    case AppParse::Error:
        return fail(2, message + " (see --help)");
    case AppParse::Run:
        break;
    }
    AppOptions& opt = fe.opt;
    appApplyDefaults(opt, exeDir());

    // The checks that only read come first, so a wrong disc folder, host folder or pad script ends
    // the run before any folder, log or WAV is created.
    if (!checkFolder(opt.disc, "disc", message)) return fail(2, message);
    // A host folder named by the user must exist, so a mistyped path is reported; only the
    // defaulted one is created, further down.
    if (!opt.hostDefaulted && !checkFolder(opt.host, "host", message)) return fail(2, message);
    if (!opt.padScript.empty() && !padScriptLoad(opt.padScript, fe.script, message)) return fail(2, message);
    if (opt.window && !appWindowAvailable()) return fail(2, "--window: this build has no window support");
    if (!makeFolder(opt.ms, "memory card", message)) return fail(1, message);
    if (opt.hostDefaulted && !makeFolder(opt.host, "host", message)) return fail(1, message);
    if (!opt.shots.empty() && !makeFolder(opt.shots, "screenshot", message)) return fail(1, message);
    if (!opt.log.empty() && !logOpen(opt.log)) return fail(1, "cannot write the log " + opt.log);

    if (!opt.wav.empty() && !audio::openWav(opt.wav, message)) return fail(1, message);

    if (!opt.broker.empty()) {
        std::error_code ec;
        // Links and relative parts are resolved so that two instances naming one card folder
        // differently hand the broker the same text. If resolving fails, the path goes over as it
        // was typed.
        std::string card = std::filesystem::weakly_canonical(opt.ms, ec).string();
        // The connection has to stand before feConsoleMain runs, since that asks
        // netbroker::active() whether the kernel takes the broker's stepped clock.
        if (!netbroker::connect(opt.broker, opt.adhoc, ec ? opt.ms : card, message)) return fail(1, message);
    }
    mem::init();
    ge::setDraw(!opt.noDraw);
    io::setRoot("disc0:", opt.disc);
    io::setRoot("ms0:", opt.ms);
    io::setCardWriteProtected(opt.msLocked);
    // Without --host, host0: is a folder of its own beside the memory card, so
    // that its writes never reach the disc's files.
    io::setRoot("host0:", opt.host);
    logf("front end: disc %s, card %s, host %s, language %d", opt.disc.c_str(), opt.ms.c_str(), opt.host.c_str(),
         opt.language);

    if (opt.window) {
        if (!appRunWindow(fe, message)) return fail(1, message);
    } else {
        feConsoleMain(fe);
    }

    // From here a failure no longer returns at once: each is printed and the status kept, so the
    // sound and the log are still closed and the summary still appears.
    int status = 0;
    if (!fe.failure.empty()) status = fail(1, fe.failure);
    if (!fe.shotError.empty()) status = fail(1, fe.shotError);
    // The sound the mix thread wrote, cut or padded to the run's length.
    logf("front end: the audio output took %llu frames", static_cast<unsigned long long>(audio::framesConsumed()));
    if (!audio::close(wavSamplesForFrames(fe.frame.load()), message)) status = fail(1, message);
    // The log closes after the last logf call above, and a write error it reports turns an
    // otherwise good run into status 1.
    if (std::string e = logClose(); !e.empty()) status = fail(1, "the log " + opt.log + " could not be written: " + e);

    if (opt.noDraw)
        std::printf("pictures: none (--no-draw)\n");
    else if (opt.shots.empty())
        std::printf("pictures: none (no --shots)\n");
    else
        std::printf("pictures: %s (%llu PNG files)\n", opt.shots.c_str(), static_cast<unsigned long long>(fe.shotsWritten));
    std::printf("sound: %s\n", opt.wav.empty() ? "none (no --wav)" : opt.wav.c_str());
    std::printf("log: %s\n", opt.log.empty() ? "none (no --log)" : opt.log.c_str());
    return status;
}
