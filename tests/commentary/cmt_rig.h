// The commentary on the host: console memory, a user record with the sound
// settings, a phrase image written node by node at the place of area 15, and
// every request the drain hands to the voice channel recorded.
#pragma once

#include "commentary/context.h"
#include "commentary/engine.h"
#include "commentary/phrase_data.h"
#include "commentary/scheduler.h"
#include "console/memory.h"
#include "football/database.h"
#include "football/user_data.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <initializer_list>
#include <vector>

namespace crig {

inline constexpr u32 kImage = 0x09313000;   // area 15
inline constexpr u32 kImageSize = 0x56000;
inline constexpr u32 kRoot0 = kImage + 0x19f50;   // row 0's root array

using Voice = std::array<int, 5>;   // command, sample, lead, volume, gap
inline std::vector<Voice> gVoice;
inline void record(int c, int s, int l, int v, int g) { gVoice.push_back({c, s, l, v, g}); }

// Control word of a node, from the bit table.
inline u32 control(u32 kind, u32 mode, u32 cond = 8191, bool noWait = false, u32 freqBits = 7, u32 relation = 0) {
    return 1u /* normal speed */ | mode << 5 | (noWait ? 1u << 9 : 0) | cond << 10 | kind << 23 | freqBits << 26 |
           relation << 29;
}
// Item word: both enable bits, order, side argument, variable 1.
inline u32 itemWord(u32 order, u32 side = 0, u32 v1Kind = 0, u32 v1x = 0, u32 v1y = 0) {
    return side | 0xc | order << 4 | v1Kind << 6 | v1x << 10 | v1y << 15;
}
inline u32 itemWord2(u32 p1, u32 p2, u32 tone = 0) { return p1 << 5 | p2 << 12 | tone << 20; }

// Bytes of the image, written in place by little-endian fields.
struct Image {
    u32 next = kImage + 0x100;
    u32 take(u32 n) {
        const u32 at = next;
        next += (n + 3) & ~3u;
        return at;
    }
    static void w8(u32 at, u8 v) { *mem::ptr<u8>(at) = v; }
    static void w16(u32 at, u16 v) { std::memcpy(mem::ptr<void>(at), &v, 2); }
    static void w32(u32 at, u32 v) { std::memcpy(mem::ptr<void>(at), &v, 4); }
    static u32 r32(u32 at) {
        u32 v;
        std::memcpy(&v, mem::ptr<void>(at), 4);
        return v;
    }
    u32 array(const std::vector<u32>& ptrs) {
        const u32 at = take(4 * u32(ptrs.size() ? ptrs.size() : 1));
        for (u32 i = 0; i < ptrs.size(); ++i) w32(at + 4 * i, ptrs[i]);
        return at;
    }
    // A 20-byte node: gaps, control, cursor, last pick, chance, count, children.
    u32 node(u32 ctl, const std::vector<u32>& kids, u8 chance = 100, u8 lastPick = 0, s16 gapBase = 0,
             s16 gapRange = 0, s16 leadBase = 0, s16 leadRange = 0) {
        const u32 kidArray = array(kids);
        const u32 at = take(20);
        w16(at + 0, u16(gapBase));
        w16(at + 2, u16(gapRange));
        w16(at + 4, u16(leadBase));
        w16(at + 6, u16(leadRange));
        w32(at + 8, ctl);
        w8(at + 12, 0);
        w8(at + 13, lastPick);
        w8(at + 14, chance);
        w8(at + 15, u8(kids.size()));
        w32(at + 16, kidArray);
        return at;
    }
    // A 16-byte item: words, gaps, main-sample word.
    u32 item(u32 word, u32 word2, u32 main, s16 gapA = 0, s16 gapB = 0) {
        const u32 at = take(16);
        w32(at, word);
        w32(at + 4, word2);
        w16(at + 8, u16(gapA));
        w16(at + 10, u16(gapB));
        w32(at + 12, main);
        return at;
    }
    // A plain order-2 item saying one sample.
    u32 say(u32 sample) { return item(itemWord(2), itemWord2(100, 0), sample); }
    static void root(u32 index, u32 node) { w32(kRoot0 + 4 * index, node); }
};

struct Rig {
    u8* user = nullptr;
    Rig() {
        mem::init();
        mem::reset();
        dbResetAll();
        user = static_cast<u8*>(mem::staticAlloc(dbSlotSize(0)));
        dbSetSlot(user, 0);
        soundSettings()[1] = 2;   // commentary frequency
        soundSettings()[6] = 0;   // players by name
        cmtUsePhraseImage(kImage, kImageSize);
        CommentaryContext* c = cmtGetContext();
        std::memset(c, 0, sizeof *c);
        c->row = 0;
        c->phraseSet = 0;
        for (s32& b : c->numberBase) b = 135159;
        cmtTaskShutdown();
        cmtRandSeed(5489);
        cmtResetSpeech();
        cmtResetSayState();
        gVoice.clear();
        cmtSetVoiceTrace(record);
    }
    ~Rig() {
        cmtSetVoiceTrace(nullptr);
        cmtUsePhraseImage(0, 0);
        cmtTaskShutdown();
        dbResetAll();
    }
    static u8* soundSettings() { return dbUserDataSoundSettings(); }
    static std::vector<int> samples() {
        std::vector<int> out;
        for (const Voice& v : gVoice) out.push_back(v[1]);
        return out;
    }
};

}  // namespace crig
