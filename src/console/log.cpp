#include "console/log.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>

namespace {
std::mutex gLock;
std::FILE* gFile = nullptr;
bool gCapture = false;
std::vector<std::string> gLines;
}  // namespace

bool logOpen(const std::string& path) {
    std::lock_guard lock(gLock);
    if (gFile) std::fclose(gFile);
    gFile = nullptr;
    if (path.empty()) return true;
    gFile = std::fopen(path.c_str(), "w");
    return gFile != nullptr;
}

void logClose() { logOpen(""); }

void logf(const char* fmt, ...) {
    std::lock_guard lock(gLock);
    if (!gFile && !gCapture) return;
    char buf[1024];
    va_list ap;
    va_start(ap, fmt);
    std::vsnprintf(buf, sizeof buf, fmt, ap);
    va_end(ap);
    if (gFile) {
        std::fputs(buf, gFile);
        std::fputc('\n', gFile);
        std::fflush(gFile);
    }
    if (gCapture) gLines.emplace_back(buf);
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
