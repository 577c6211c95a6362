/*
 * Formats messages and passes each to an open file, a list in memory and a watch for expected
 * texts. One mutex guards all the state, so threads can log at once. The first write error is kept
 * until logClose reports it or logOpen resets it.
 */
#include "console/log.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>

namespace {
std::mutex gLock;
std::FILE* gFile = nullptr;
int gWriteError = 0;  // errno of the first failed write to the open file
bool gCapture = false;
std::vector<std::string> gLines;
std::vector<std::string> gWatch;
// Number of watched texts found so far, and so the index of the next one.
size_t gWatchSeen = 0;
}  // namespace

bool logOpen(const std::string& path) {
    std::lock_guard lock(gLock);
    if (gFile) std::fclose(gFile);
    gFile = nullptr;
    gWriteError = 0;
    if (path.empty()) return true;
    gFile = std::fopen(path.c_str(), "w");
    return gFile != nullptr;
}

std::string logClose() {
    std::lock_guard lock(gLock);
    // Buffered data may fail only at closing; an earlier error takes precedence.
    if (gFile && std::fclose(gFile) != 0 && !gWriteError) gWriteError = errno ? errno : EIO;
    gFile = nullptr;
    std::string error = gWriteError ? std::strerror(gWriteError) : "";
    gWriteError = 0;
    return error;
}

void logf(const char* fmt, ...) {
    std::lock_guard lock(gLock);
    // With no file, capture or pending watch, formatting is skipped.
    if (!gFile && !gCapture && gWatchSeen >= gWatch.size()) return;
    char buf[1024];
    va_list ap;
    va_start(ap, fmt);
    // Longer messages are cut to 1023 characters.
    std::vsnprintf(buf, sizeof buf, fmt, ap);
    va_end(ap);
    if (gFile) {
        const int saved = errno;  // callers may still read theirs
        errno = 0;
        if ((std::fputs(buf, gFile) < 0 || std::fputc('\n', gFile) == EOF || std::fflush(gFile) != 0) && !gWriteError)
            gWriteError = errno ? errno : EIO;
        errno = saved;
    }
    if (gCapture) gLines.emplace_back(buf);
    // Texts must appear in order, and one message advances the watch by at most one.
    if (gWatchSeen < gWatch.size() && std::strstr(buf, gWatch[gWatchSeen].c_str())) ++gWatchSeen;
}

void logWatch(const std::vector<std::string>& texts) {
    std::lock_guard lock(gLock);
    gWatch = texts;
    gWatchSeen = 0;
}

bool logWatchReached() {
    std::lock_guard lock(gLock);
    // An empty watch list never counts as reached.
    return !gWatch.empty() && gWatchSeen >= gWatch.size();
}

void logCapture(bool on) {
    std::lock_guard lock(gLock);
    gCapture = on;
}

std::vector<std::string> logCaptured() {
    std::lock_guard lock(gLock);
    return gLines;
}

void logClearCaptured() {
    std::lock_guard lock(gLock);
    gLines.clear();
}

bool logContains(const std::string& text) {
    std::lock_guard lock(gLock);
    for (auto& l : gLines)
        if (l.find(text) != std::string::npos) return true;
    return false;
}
