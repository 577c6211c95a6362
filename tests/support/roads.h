// The ready roads of scripts/roads/: a whole-program test plays a road's
// script as the README and the docs give it (one source of truth) and may
// append its own presses.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace roads {

inline std::filesystem::path path(const std::string& name) {
    return std::filesystem::path(QAL_SOURCE_DIR) / "scripts" / "roads" / (name + ".pad");
}

// The road's whole script, its comment lines included; empty when there is no such road.
inline std::string script(const std::string& name) {
    std::ifstream in(path(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace roads
