// Message files of the sample disc's text archives, loaded the way the
// program loads them, for checks of which texts a screen finds.
#pragma once

#include "archive_reader.h"
#include "gfx2d/message_files.h"
#include "runtime/archive.h"
#include "runtime/heap.h"
#include "runtime/packed_file.h"

#include <filesystem>
#include <string>
#include <vector>

namespace discmsg {

inline std::filesystem::path usrDir() { return std::filesystem::path(QAL_BINARY_DIR) / "disc" / "PSP_GAME" / "USRDIR"; }

// Member `member` of a text archive as the loaded message table 0x30000 + member.
inline bool loadMember(ArchiveFile& a, u32 member, std::string* why) {
    std::vector<u8> data;
    if (!archiveMemberById(a, member, data, why)) return false;
    const auto* h = reinterpret_cast<const PackedHeader*>(data.data());
    if (packCheck(h, u32(data.size())) != 1) return *why = "not packed", false;
    void* m = packExpandOnHeap(h, memGetCurrentHeap());
    if (!m || msgBuildTable(0x30000 + member, m, packOutputSize(h), memGetCurrentHeap()) != 1)
        return *why = "no message table", false;
    return true;
}

inline std::string text(MsgId id) {
    const char* t = msgGetText(id);
    return t ? t : "";
}

}  // namespace discmsg
