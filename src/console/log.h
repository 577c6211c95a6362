// The run's log: diagnostics of the program and of the stand-ins go here and nowhere else.
#pragma once

#include <string>
#include <vector>

// Opens the log file (replacing an open one); an empty path closes it.
bool logOpen(const std::string& path);
// Closes the log file: empty when every line reached it, else what went wrong
// with the first write that failed (a full device, ...).
std::string logClose();
// One line, printf-style; nothing happens when no log is open and capture is off.
void logf(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

// Watches the lines for the texts in turn (each in a line after the one
// before); an empty list watches nothing.
void logWatch(const std::vector<std::string>& texts);
// Every watched text has been seen.
bool logWatchReached();

// Tests: keep every line in memory as well.
void logCapture(bool on);
std::vector<std::string> logCaptured();
void logClearCaptured();
bool logContains(const std::string& text);
