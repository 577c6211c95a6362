/*
 * Keeps the default file device's name and a table from volume names to binders in file-level
 * state, where a binder of 0 means that there is no volume.
 */
#include "kits/streamkit/volumes.h"

#include <map>
#include <string>

namespace {

std::string gDevice;
std::map<std::string, s32> gVolumes;

}  // namespace

void streamSetFileDevice(const char* name, const char* banner) {
    (void)banner;
    gDevice = name ? name : "";
}

const char* streamFileDevice() { return gDevice.c_str(); }

int streamAddVolume(const char* name, s32 binder) {
    // Refusing 0 here lets a lookup return 0 for an unknown name without ambiguity.
    if (!name || !*name || binder == 0) return 0;
    gVolumes[name] = binder;
    return 1;
}

void streamRemoveVolume(const char* name) {
    if (name) gVolumes.erase(name);
}

s32 streamVolumeBinder(const char* name) {
    auto it = name ? gVolumes.find(name) : gVolumes.end();
    return it == gVolumes.end() ? 0 : it->second;
}

int streamVolumeCount() { return int(gVolumes.size()); }

void streamCloseVolumes() { gVolumes.clear(); }
