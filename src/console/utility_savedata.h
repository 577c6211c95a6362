// The save dialog: whole files written to the memory card's save folder under
// temporary names, each with a checksum trailer, and put in place only once
// every file of the save is whole; files read back with their trailer checked.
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
};

inline constexpr u32 kSaveTrailerSize = 16;   // "QSV1", payload size, CRC-32, its complement
inline constexpr u32 kSaveMaxFiles = 4;

struct SaveDlgFile {
    const char* name;   // a plain name inside the folder
    const void* data;
    u32 size;
};

// Writes the files into folder (created when missing); on any failure no
// file of the folder has changed.
s32 saveDlgWrite(const char* folder, const SaveDlgFile* files, u32 count);
// Reads one file; the payload size, or an error. A file without a trailer is
// taken only when plainSize is its exact size (0: never).
s32 saveDlgRead(const char* folder, const char* name, void* buf, u32 capacity, u32 plainSize);
// Checks a whole file's bytes held in memory: the payload size or an error.
s32 saveDlgCheck(const u8* bytes, u32 size, u32 plainSize);
// 1 when the folder holds the file (or its kept older copy).
int saveDlgExists(const char* folder, const char* name);
const char* saveDlgErrorText(s32 error);
// Appends the trailer of payload[0..size) to out (kSaveTrailerSize bytes).
void saveDlgTrailer(const void* payload, u32 size, u8* out);

namespace savedlg {

// Fault hook: the write fails once this many bytes of the save have been
// written (a negative value switches it off).
void setFailAfterBytes(s64 bytes);

}  // namespace savedlg
