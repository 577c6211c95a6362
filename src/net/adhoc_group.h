// Group info (700 bytes), peer info (472 bytes) and the room list.
#pragma once

#include "console/types.h"

inline constexpr int kGroupInfoSize = 700, kPeerInfoSize = 472, kHelloOptSize = 1172, kJoinOptSize = 1192;
inline constexpr int kGiNames = 1, kGiHostMac = 257, kGiChildMacs = 263, kGiBlocks = 308, kGiJoined = 692;
inline constexpr int kPiMac = 416, kPiOpen = 422, kPiBlock = 424, kPiShown = 416;
inline constexpr int kRoomMax = 3, kRoomLifetime = 900;

u8* a4p_groupinfo_get();
int adhocMatchingGetClientNum();  // low 4 bits, at most 7
int a4p_groupinfo_cursor();
u8* a4p_groupinfo_host_mac();
u8* a4p_groupinfo_child_mac(int i);
u8* a4p_groupinfo_cursor_mac();
u8* a4p_groupinfo_name(int slot);
u32 a4p_groupinfo_member_word(int slot);
u8* a4p_groupinfo_member_byte12(int slot);
u8* a4p_groupinfo_member_byte13(int slot);
int a4p_groupinfo_add_child(u8* group, const u8* mac, const u8* peerInfo);
int a4p_groupinfo_delete_child(u8* group, const u8* mac);
void a4p_groupinfo_compact(u8* group);
int a4p_groupinfo_find_child(const u8* group, const u8* mac);
int a4p_groupinfo_joined(const u8* group, int child);
// Makes a received group info safe to keep: the count at most 7 and every name
// terminated. False when the count is beyond 7.
bool a4p_groupinfo_sane(u8* group);

struct Room {
    char name[32];
    u8 mac[6];
    s32 lifetime;
};
struct RoomList {
    s32 count;
    s32 index;
    Room rooms[kRoomMax];
};
RoomList* a4p_roomlist_get();
int a4p_roomlist_add(RoomList* list, const u8* mac, const u8* option);
int a4p_roomlist_delete(RoomList* list, const u8* mac);
void a4p_roomlist_compact(RoomList* list);
int a4p_roomlist_find(const RoomList* list, const u8* mac);
void a4p_roomlist_age();
int a4p_roomlist_move(int code);
Room* a4p_roomlist_current();
int a4p_roomlist_index();
void a4p_roomlist_clear();
const u8* a4p_roomlist_peer_block(int index);  // 416 bytes
