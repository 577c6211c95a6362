// One headless run of the program on the sample disc with a pad script,
// screenshots every ten frames and a log, for the whole-program menu checks.
#pragma once

#include "texture_writer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace mnrun {

namespace fs = std::filesystem;

struct Run {
    fs::path dir, shots;
    std::string log;
    bool ok = false;
    ~Run() {
        if (!dir.empty()) fs::remove_all(dir);
    }
    texw::Picture shot(int frame) const {
        char name[32];
        std::snprintf(name, sizeof name, "shot_%05d.png", frame);
        texw::Picture p;
        EXPECT_TRUE(texw::readPng((shots / name).string(), &p)) << name;
        return p;
    }
};

// false when the program or the sample disc is not built.
inline bool available() {
    return fs::exists(fs::path(QAL_BINARY_DIR) / "qal2010_psp") && fs::is_directory(fs::path(QAL_BINARY_DIR) / "disc");
}

inline void run(Run* r, const std::string& pad, int frames) {
    char tmpl[] = "/tmp/qal-menurun-XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    r->dir = tmpl;
    r->shots = r->dir / "shots";
    const fs::path exe = fs::path(QAL_BINARY_DIR) / "qal2010_psp", disc = fs::path(QAL_BINARY_DIR) / "disc";
    const fs::path log = r->dir / "run.log", script = r->dir / "p.pad";
    std::ofstream(script) << pad;
    const std::string cmd = exe.string() + " --disc " + disc.string() + " --ms " + (r->dir / "card").string() +
                            " --frames " + std::to_string(frames) + " --shots " + r->shots.string() +
                            " --shot-every 10 --pad-script " + script.string() + " --log " + log.string() +
                            " >/dev/null 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    std::ifstream in(log);
    r->log.assign(std::istreambuf_iterator<char>(in), {});
    r->ok = true;
}

}  // namespace mnrun
