#include "gfx2d/message_files.h"

#include "runtime/file_loader.h"

#include <set>

namespace { std::set<u32> gTables; }
u32 langTexFileId(int slot) { return fileMakeId(1, 0x4000u + u32(slot)); }
u32 langFileId(int slot) { return fileMakeId(1, 0x4300u + u32(slot)); }
int langLoadMsgTable(const s32*) {
    gTables.insert(langFileId(0));
    return 0;
}
void msgLoadCur(u32 fileId) { gTables.insert(fileId); }
void msgUnload(u32 fileId) { gTables.erase(fileId); }
int msgIsLoaded(u32 fileId) { return gTables.count(fileId) ? 1 : 0; }
