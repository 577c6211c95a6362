/*
 * Turns pad script text into the pad input of each frame. Loading reads a whole file into memory
 * once its kind and size are accepted and passes the text to the parser, which makes one list
 * entry per script line, in file order. The per-frame query then scans that list. The parser
 * builds its list aside and moves it to the caller only after the last line, so a failed load or
 * parse leaves the caller's script as it was.
 */
#include "app/pad_script.h"

#include "console/ctrl.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct ButtonName {
    const char* name;
    u32 bit;
};
constexpr ButtonName kButtons[] = {
    {"select", PSP_CTRL_SELECT},     {"start", PSP_CTRL_START},   {"up", PSP_CTRL_UP},
    {"right", PSP_CTRL_RIGHT},       {"down", PSP_CTRL_DOWN},     {"left", PSP_CTRL_LEFT},
    {"l", PSP_CTRL_LTRIGGER},        {"r", PSP_CTRL_RTRIGGER},    {"triangle", PSP_CTRL_TRIANGLE},
    {"circle", PSP_CTRL_CIRCLE},     {"cross", PSP_CTRL_CROSS},   {"square", PSP_CTRL_SQUARE},
    {"hold", PSP_CTRL_HOLD},
};

// Takes decimal digits only, so a sign, a blank or hex is refused. Ten characters reach at most
// 9999999999, which fits 64 bits, so the limit is tested before narrowing: 4294967296 is refused
// instead of wrapping to 0. `out` is left alone on failure.
bool parseU32(const std::string& s, u32 hi, u32& out) {
    if (s.empty() || s.size() > 10) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    unsigned long long v = std::strtoull(s.c_str(), nullptr, 10);
    if (v > hi) return false;
    out = u32(v);
    return true;
}

// A word as it may be shown: bytes outside printable ASCII as \xNN.
std::string shown(const std::string& w) {
    std::string out;
    for (unsigned char c : w) {
        if (c >= 0x20 && c < 0x7F) {
            out += char(c);
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
        }
    }
    return out;
}

// Text bytes: printable ASCII, tab, and (in comments) anything from 0x80 up.
bool binaryByte(unsigned char c) { return (c < 0x20 && c != '\t' && c != '\r') || c == 0x7F; }

}  // namespace

// The match is exact and case-sensitive. The parser takes 0 as its sign of an unknown word.
u32 padButtonBit(const std::string& name) {
    for (const ButtonName& b : kButtons)
        if (name == b.name) return b.bit;
    return 0;
}

PadInput PadScript::inputFor(u32 frame) const {
    PadInput in;
    for (const PadScriptLine& l : lines) {
        // Both ends of a range are included. Buttons of overlapping lines are ORed together, but a
        // stick cannot be added up, so the last matching stick line in the file wins.
        if (frame < l.first || frame > l.last) continue;
        in.buttons |= l.buttons;
        if (l.stick) {
            in.x = l.x;
            in.y = l.y;
        }
    }
    return in;
}

bool padScriptParse(const std::string& text, const std::string& name, PadScript& out, std::string& error) {
    PadScript script;
    std::istringstream in(text);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        // Returns false so that a caller can report and leave in one statement. The line count
        // also includes blank and comment lines, so it agrees with a text editor.
        auto fail = [&](const std::string& what) {
            error = name + ":" + std::to_string(number) + ": " + what;
            return false;
        };
        // Runs before the comment is cut off, so a control byte inside a comment is refused too. A
        // carriage return passes, and the splitting into words drops it as white space.
        for (unsigned char c : line) {
            if (!binaryByte(c)) continue;
            char what[48];
            std::snprintf(what, sizeof what, "a binary byte 0x%02X: not a text file", c);
            return fail(what);
        }
        if (std::size_t hash = line.find('#'); hash != std::string::npos) line.erase(hash);
        std::istringstream words(line);
        std::vector<std::string> w;
        for (std::string s; words >> s;) w.push_back(s);
        if (w.empty()) continue;

        PadScriptLine l{};
        std::size_t dash = w[0].find('-');
        std::string a = w[0].substr(0, dash);
        // "120" has no dash, so both ends become 120; "200-260" gives 200 and 260. "5-" leaves an
        // empty end and "1-2-3" leaves "2-3", and parseU32 refuses both.
        std::string b = dash == std::string::npos ? a : w[0].substr(dash + 1);
        if (!parseU32(a, 0xFFFFFFFFu, l.first) || !parseU32(b, 0xFFFFFFFFu, l.last))
            return fail("\"" + shown(w[0]) + "\" is not a frame or a range of frames");
        // The word can be shown as it is here, because both halves have already parsed as digits.
        if (l.last < l.first) return fail("the range " + w[0] + " ends before it starts");
        // Testing the start is enough, as the end is not below it.
        if (l.first == 0) return fail("frame 0 never runs: frames count from 1");

        if (w.size() > 1 && w[1] == "stick") {
            u32 x, y;
            if (w.size() != 4) return fail("a stick line is FRAME stick X Y");
            if (!parseU32(w[2], 255, x) || !parseU32(w[3], 255, y))
                return fail("stick positions are 0..255");
            l.stick = true;
            l.x = u8(x);
            l.y = u8(y);
        } else {
            if (w.size() == 1) return fail("no buttons after the frame");
            for (std::size_t i = 1; i < w.size(); ++i) {
                u32 bit = padButtonBit(w[i]);
                if (!bit) return fail("unknown button \"" + shown(w[i]) + "\"");
                l.buttons |= bit;
            }
        }
        script.lines.push_back(l);
    }
    out = std::move(script);
    return true;
}

bool padScriptLoad(const std::string& path, PadScript& out, std::string& error) {
    // Opened without waiting and checked to be a plain file: a pipe or a device
    // would block the start or never end.
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        error = path + ": cannot be read";
        return false;
    }
    struct stat sb;
    std::string text, problem;
    if (::fstat(fd, &sb) != 0 || !S_ISREG(sb.st_mode)) {
        problem = path + ": not a regular file";
    } else if (sb.st_size > s64(kPadScriptMaxBytes)) {
        problem = path + ": longer than " + std::to_string(kPadScriptMaxBytes / 1024) + " KB; not a pad script";
    } else {
        text.resize(std::size_t(sb.st_size));
        std::size_t got = 0;
        // A read may deliver less than was asked for, so it repeats until the size reported by
        // fstat is reached. An end of file before that leaves `got` short, which is reported
        // below.
        while (got < text.size()) {
            ssize_t n = ::read(fd, text.data() + got, text.size() - got);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            got += std::size_t(n);
        }
        if (got != text.size()) problem = path + ": cannot be read";
    }
    ::close(fd);
    // Problems are held back until here so that every path closes the descriptor first.
    if (!problem.empty()) {
        error = problem;
        return false;
    }
    return padScriptParse(text, path, out, error);
}
