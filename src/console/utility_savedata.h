// The save dialog: the files of one save share a save generation carried in
// each file's check trailer. A save tidies what an earlier cut left, writes
// every file under a temporary name (X.NEW), flushes it, and only then puts
// the files in place; the reader looks at X, X.NEW and X.OLD of each file and
// takes the newest generation that is whole in every file.
#pragma once

#include "console/types.h"

enum : s32 {
    SAVEDLG_OK = 0,
    SAVEDLG_ERR_ARG = -1,
    SAVEDLG_ERR_NO_CARD = -2,
    SAVEDLG_ERR_PROTECTED = -3,
    SAVEDLG_ERR_FULL = -4,
    SAVEDLG_ERR_WRITE = -5,
    SAVEDLG_ERR_NOT_FOUND = -6,
    SAVEDLG_ERR_DAMAGED = -7,
    SAVEDLG_ERR_BLOCKED = -8,   // a name the save needs holds something it cannot remove
};

// "QSV2", payload size, generation, CRC-32 of payload and generation, its
// complement. The older "QSV1" trailer (16 bytes, no generation) still reads.
inline constexpr u32 kSaveTrailerSize = 20;
inline constexpr u32 kSaveTrailerV1Size = 16;
inline constexpr u32 kSaveMaxFiles = 4;

// The three names a file of a save may have on the card.
enum : u8 { SAVEDLG_NAME_PLAIN = 0, SAVEDLG_NAME_NEW = 1, SAVEDLG_NAME_OLD = 2, SAVEDLG_NAME_NONE = 0xFF };

struct SaveDlgFile {
    const char* name;   // a plain name inside the folder
    const void* data;
    u32 size;
};

// One file of a set to read: the caller fills the first four fields.
struct SaveDlgSlot {
    const char* name;
    void* buf;
    u32 capacity;
    u32 plainSize;     // a file of exactly this size without a trailer is taken unchecked (0: never)
    s32 size;          // out: the payload size, or SAVEDLG_ERR_NOT_FOUND / SAVEDLG_ERR_DAMAGED
    u32 generation;    // out
    u8 taken;          // out: SAVEDLG_NAME_*
    u8 unchecked;      // out: 1 for a plain image without a trailer
};

struct SaveDlgSetInfo {
    u32 generation;    // the generation taken
    int whole;         // 1 when every file came from that one generation
    u32 highest;       // the highest generation of any whole copy on the card
};

// Writes the files into folder (created when missing). SAVEDLG_OK once every
// new file is whole on the card (generation, when not null, gets its save
// generation), else the error; on an error the card still holds the save it
// held before.
s32 saveDlgWrite(const char* folder, const SaveDlgFile* files, u32 count, u32* generation = nullptr);
// Reads the files of one save as a set. SAVEDLG_OK when at least one file was
// taken, SAVEDLG_ERR_NOT_FOUND when the card holds no copy of any, else
// SAVEDLG_ERR_DAMAGED. Refused copies are named in the log.
s32 saveDlgReadSet(const char* folder, SaveDlgSlot* files, u32 count, SaveDlgSetInfo* info = nullptr);
// Reads one file (a save of its own): the payload size, or an error.
s32 saveDlgRead(const char* folder, const char* name, void* buf, u32 capacity, u32 plainSize);
// Checks a whole file's bytes held in memory: the payload size or an error.
// generation and unchecked, when not null, tell what the trailer says.
s32 saveDlgCheck(const u8* bytes, u32 size, u32 plainSize, u32* generation = nullptr, int* unchecked = nullptr);
// 1 when the folder holds the file under any of its three names.
int saveDlgExists(const char* folder, const char* name);
const char* saveDlgErrorText(s32 error);
const char* saveDlgNameSuffix(u8 taken);
// Writes the trailer of payload[0..size) for a save generation to out
// (kSaveTrailerSize bytes).
void saveDlgTrailer(const void* payload, u32 size, u8* out, u32 generation = 1);

namespace savedlg {

// What the tidy, the writes, flushes, removes and renames of one save are
// numbered by, from 1.
enum FaultKind : int {
    FAULT_OFF = 0,
    FAULT_CUT = 1,    // the card loses power at the operation: a write stops half-way, nothing after it happens
    FAULT_FAIL = 2,   // the operation is refused; the save goes on as it would on a real refusal
};
// Fault hook for the next saves: the n-th card operation of each save is cut
// or fails (FAULT_OFF or n <= 0 switches it off).
void setFault(int kind, s64 n);
// The card operations the last save made (or tried).
s64 lastOperations();

}  // namespace savedlg
