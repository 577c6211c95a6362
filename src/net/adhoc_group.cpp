/*
 * Keeps two tables for the ad hoc set-up: the group's members, stored as packed bytes at fixed
 * offsets, and a short list of rooms found. Children are added at the end and removed by clearing
 * and closing the gap, so the entries below the count stay contiguous, which the searches rely on.
 * The room list works the same way, with a cursor and a lifetime that a4p_roomlist_age runs down.
 * Each room's peer block lies in a parallel array that must move with its room.
 */
#include "net/adhoc_group.h"

#include "net/adhoc_msg.h"

u8* adhocMatchingGroupInfo();  // adhoc_match.cpp: the record's, null without one

namespace {
RoomList gRooms{0, -1, {}};
// Entry i belongs to gRooms.rooms[i]; it is valid only while i is below the count, so clearing the
// list need not wipe it.
u8 gRoomPeer[kRoomMax][416];
// An all-zero MAC marks a free entry in both tables.
bool empty(const u8* mac) {
    for (int i = 0; i < 6; ++i)
        if (mac[i]) return false;
    return true;
}
}  // namespace

u8* a4p_groupinfo_get() {
    u8* g = adhocMatchingGroupInfo();
    return g ? g : am_info.fallbackGroup;
}

int adhocMatchingGetClientNum() {
    int n = a4p_groupinfo_get()[0] & 0x0F;
    return n > 7 ? 7 : n;
}
// Byte 0 packs the cursor above the count: 0x23 means cursor 2 and three children.
int a4p_groupinfo_cursor() { return a4p_groupinfo_get()[0] >> 4; }
u8* a4p_groupinfo_host_mac() { return a4p_groupinfo_get() + kGiHostMac; }
u8* a4p_groupinfo_child_mac(int i) { return i >= 0 && i < 7 ? a4p_groupinfo_get() + kGiChildMacs + 6 * i : nullptr; }
u8* a4p_groupinfo_cursor_mac() {
    int c = a4p_groupinfo_cursor();
    return c < adhocMatchingGetClientNum() ? a4p_groupinfo_child_mac(c) : nullptr;
}
// Names and blocks have eight slots but there are seven children: child i uses slot i + 1, so slot
// 0 is never a child's.
u8* a4p_groupinfo_name(int slot) { return slot >= 0 && slot < 8 ? a4p_groupinfo_get() + kGiNames + 32 * slot : nullptr; }
u32 a4p_groupinfo_member_word(int slot) {
    if (slot < 0 || slot >= 8) return 0;
    u32 w;
    std::memcpy(&w, a4p_groupinfo_get() + kGiBlocks + 48 * slot, 4);
    return w;
}
u8* a4p_groupinfo_member_byte12(int slot) {
    return slot >= 0 && slot < 8 ? a4p_groupinfo_get() + kGiBlocks + 48 * slot + 12 : nullptr;
}
u8* a4p_groupinfo_member_byte13(int slot) {
    return slot >= 0 && slot < 8 ? a4p_groupinfo_get() + kGiBlocks + 48 * slot + 13 : nullptr;
}

int a4p_groupinfo_find_child(const u8* g, const u8* mac) {
    int n = g[0] & 0x0F;
    for (int i = 0; i < n && i < 7; ++i)
        if (std::memcmp(g + kGiChildMacs + 6 * i, mac, 6) == 0) return i;
    return -1;
}

int a4p_groupinfo_joined(const u8* g, int child) { return child >= 0 && child < 7 ? g[kGiJoined + child] : 0; }

// Without a peer block this only marks a known child as joined. With one it appends a child not
// yet joined; peer must then hold 472 bytes, as the member block is read from 424 to 471. With two
// children present the new one gets index 2, its MAC at 275 and its name at 97. Returns the
// child's index, or -1 when it is unknown or the group is full.
int a4p_groupinfo_add_child(u8* g, const u8* mac, const u8* peer) {
    if (!peer) {
        int i = a4p_groupinfo_find_child(g, mac);
        if (i >= 0) g[kGiJoined + i] = 1;
        return i;
    }
    int n = g[0] & 0x0F;
    if (n >= 7) return -1;
    int i = n;
    g[0] = u8((g[0] & 0xF0) | (n + 1));
    std::memcpy(g + kGiChildMacs + 6 * i, mac, 6);
    std::memcpy(g + kGiNames + 32 * (i + 1), peer, 32);
    g[kGiNames + 32 * (i + 1) + 31] = 0;
    std::memcpy(g + kGiBlocks + 48 * (i + 1), peer + kPiBlock, 48);
    g[kGiJoined + i] = 0;
    if (u8* keep = am_child_peer_block(i)) std::memcpy(keep, peer, 416);
    return i;
}

// Closes gaps in order, moving MAC, name, block, joined flag and kept peer block together. The
// count in byte 0 is left to the caller.
void a4p_groupinfo_compact(u8* g) {
    int n = g[0] & 0x0F;
    if (n > 7) n = 7;
    for (int i = 0; i < 7; ++i) {
        if (!empty(g + kGiChildMacs + 6 * i)) continue;
        int j = i + 1;
        while (j < 7 && empty(g + kGiChildMacs + 6 * j)) ++j;
        if (j >= 7) break;
        std::memcpy(g + kGiChildMacs + 6 * i, g + kGiChildMacs + 6 * j, 6);
        std::memcpy(g + kGiNames + 32 * (i + 1), g + kGiNames + 32 * (j + 1), 32);
        std::memcpy(g + kGiBlocks + 48 * (i + 1), g + kGiBlocks + 48 * (j + 1), 48);
        g[kGiJoined + i] = g[kGiJoined + j];
        if (am_child_peer_block(i)) std::memcpy(am_child_peer_block(i), am_child_peer_block(j), 416);
        std::memset(g + kGiChildMacs + 6 * j, 0, 6);
        std::memset(g + kGiNames + 32 * (j + 1), 0, 32);
        std::memset(g + kGiBlocks + 48 * (j + 1), 0, 48);
        g[kGiJoined + j] = 0;
    }
    (void)n;
}

int a4p_groupinfo_delete_child(u8* g, const u8* mac) {
    int i = a4p_groupinfo_find_child(g, mac);
    if (i < 0) return 0;
    std::memset(g + kGiChildMacs + 6 * i, 0, 6);
    // Nothing of the member stays behind, also when no later child moves
    // over its slot.
    std::memset(g + kGiNames + 32 * (i + 1), 0, 32);
    std::memset(g + kGiBlocks + 48 * (i + 1), 0, 48);
    g[kGiJoined + i] = 0;
    a4p_groupinfo_compact(g);
    // The child was found within the count, so the count is at least 1 and the decrement cannot
    // borrow from the cursor bits.
    g[0] = u8((g[0] & 0xF0) | ((g[0] & 0x0F) - 1));
    return 1;
}

bool a4p_groupinfo_sane(u8* g) {
    if ((g[0] & 0x0F) > 7) return false;
    for (int s = 0; s < 8; ++s) g[kGiNames + 32 * s + 31] = 0;
    for (int i = 0; i < 7; ++i) g[kGiJoined + i] = g[kGiJoined + i] ? 1 : 0;
    return true;
}

RoomList* a4p_roomlist_get() { return &gRooms; }

int a4p_roomlist_find(const RoomList* l, const u8* mac) {
    for (int i = 0; i < l->count && i < kRoomMax; ++i)
        if (std::memcmp(l->rooms[i].mac, mac, 6) == 0) return i;
    return -1;
}

// Returns the new index, -1 when the list is full, or -i - 2 for a room already listed at i, so
// index 0 gives -2. A listed room is left unchanged. For the global list, option must hold 416
// bytes.
int a4p_roomlist_add(RoomList* l, const u8* mac, const u8* option) {
    int i = a4p_roomlist_find(l, mac);
    if (i >= 0) return -i - 2;
    if (l->count >= kRoomMax) return -1;
    i = l->count++;
    Room& r = l->rooms[i];
    std::memcpy(r.mac, mac, 6);
    std::memcpy(r.name, option, 32);
    r.name[31] = 0;
    r.lifetime = kRoomLifetime;
    if (l == &gRooms) std::memcpy(gRoomPeer[i], option, 416);
    if (l->index < 0) l->index = 0;
    return i;
}

void a4p_roomlist_compact(RoomList* l) {
    int w = 0;
    for (int i = 0; i < kRoomMax; ++i) {
        if (empty(l->rooms[i].mac)) continue;
        if (w != i) {
            l->rooms[w] = l->rooms[i];
            if (l == &gRooms) std::memcpy(gRoomPeer[w], gRoomPeer[i], 416);
            l->rooms[i] = Room{};
        }
        ++w;
    }
}

int a4p_roomlist_delete(RoomList* l, const u8* mac) {
    int i = a4p_roomlist_find(l, mac);
    if (i < 0) return 0;
    l->rooms[i] = Room{};
    a4p_roomlist_compact(l);
    l->count--;
    // The cursor keeps its position unless that fell off the end, when it returns to the first
    // room; an empty list has -1.
    if (l->count <= 0) l->count = 0, l->index = -1;
    else if (l->index >= l->count) l->index = 0;
    return 1;
}

void a4p_roomlist_age() {
    // Runs backwards because a deletion shifts later rooms down, and those have already been aged.
    // A new room lasts 900 calls and goes on the 901st.
    for (int i = gRooms.count - 1; i >= 0; --i) {
        Room& r = gRooms.rooms[i];
        if (r.lifetime <= 0) {
            u8 mac[6];
            std::memcpy(mac, r.mac, 6);
            a4p_roomlist_delete(&gRooms, mac);
        } else {
            r.lifetime--;
        }
    }
}

int a4p_roomlist_move(int code) {
    if (code != 3 && code != 4) return 0;
    // Stepping back adds count - 1 so the remainder never goes negative: index 0 of 3 goes to 2.
    if (gRooms.count > 0) gRooms.index = (gRooms.index + (code == 3 ? gRooms.count - 1 : 1)) % gRooms.count;
    return 1;
}

Room* a4p_roomlist_current() { return gRooms.index >= 0 && gRooms.index < gRooms.count ? &gRooms.rooms[gRooms.index] : nullptr; }
int a4p_roomlist_index() { return gRooms.index; }
void a4p_roomlist_clear() {
    gRooms = RoomList{0, -1, {}};
}
const u8* a4p_roomlist_peer_block(int i) { return i >= 0 && i < gRooms.count ? gRoomPeer[i] : nullptr; }
