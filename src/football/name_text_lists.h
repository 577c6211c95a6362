// Name text lists: strings rendered once into text pictures, read by list and
// entry. Least form: the number list (digits 0 to 9 in font 23) is built by
// the resource job; the club and player name lists come with the saves.
#pragma once

#include "console/types.h"

struct TexHandle;

struct NtxJob {
    s32 step;
    s32 font;
    u32 msgFile;
    u32 word;
    u8 flags;   // bit 0 busy
};
struct NtxList;

int ntxResJobStep(NtxJob* job);
NtxList* ntxListById(int id);   // ids above 5 give list 0; null when it does not exist
int ntxListCount(const NtxList* list);
int ntxListEntryWidth(const NtxList* list, int n);
// The entry's picture; uv gets four normalised {u, v, 1} corners, w and h its size (16 x 16 when missing).
TexHandle* ntxListEntry(const NtxList* list, int n, f32 (*uv)[3], int spare, f32* w, f32* h);
// The two name lists the loading panels read; built when missing.
void ntxEnsureListA();
void ntxEnsureListB();
void ntxListsFree();
inline void ntxFreeAll() { ntxListsFree(); }
void ntxListsForget();   // program start
