// Starting the project's programs as child processes, their standard output
// and error in one file.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

// A run that takes no screenshots and opens no window is read by its log, its
// sound and its card alone, which come out the same without drawing: the
// options of such a run get --no-draw (a run that draws anyway says so).
inline void drawOnlyIfSeen(std::vector<std::string>& options) {
    for (const std::string& o : options)
        if (o == "--shots" || o.rfind("--shots=", 0) == 0 || o == "--window" || o == "--no-draw") return;
    options.push_back("--no-draw");
}

// argv[0] is the program's path; -1 when no process could be made.
inline pid_t spawnLogged(std::vector<std::string> argv, const std::string& out) {
    pid_t pid = ::fork();
    if (pid == 0) {
        std::freopen(out.c_str(), "w", stdout);
        std::freopen(out.c_str(), "a", stderr);
        std::vector<char*> a;
        for (auto& s : argv) a.push_back(s.data());
        a.push_back(nullptr);
        ::execv(a[0], a.data());
        std::_Exit(127);
    }
    return pid;
}
