// Ad hoc messages: the 8-byte header, the host's one-child-at-a-time sender,
// acknowledgements, the receive dispatcher, the barrier, the member list, the
// error record and bulk transfer over the matching data channel.
#pragma once

#include "console/types.h"

#include <functional>

enum AmdtType : u32 {
    AMDT_MEMBERLIST = 0x444D413B, AMDT_OVL_3C, AMDT_READYBIT, AMDT_RESERVED_3E, AMDT_TEAMID, AMDT_ALTERNATE, AMDT_PAIR,
    AMDT_OVL_42, AMDT_SYNC, AMDT_BULK, AMDT_CURSORLOCK, AMDT_SIDESYNC, AMDT_TEAMSELECT, AMDT_UNIFORM, AMDT_ENVSET,
    AMDT_PLAYERLOCK, AMDT_OVL_4B, AMDT_RESERVED_4C, AMDT_OVL_4D,
    AMDT_CAREER,   // the verdict on the career teams' blocks
};

struct AmHeader {
    u32 type;
    u32 size;
};
static_assert(sizeof(AmHeader) == 8);

inline constexpr int kAmBufferSize = 1024;
inline constexpr int kBulkMax = 25720;  // the largest transfer the set-up makes
inline constexpr s32 kMatchingNotEstablished = s32(0x80410817);
inline constexpr int kLobbyMainStep = 4;

struct AmInfo {
    // error record
    s32 errKind, errCode, errStep;
    u8 errMac[6];
    u8 selectPending;
    u8 adhocmatchingEnd;
    u32 acceptWord[2];
    s32 pdpId[2];
    u32 dataType, prevDataType;
    s32 childUpdateIdx[7], childSentIdx[7];
    u8 childSending;
    u8 syncChild[8];  // entries 0-7: a child index or a member index
    s32 sync;
    u8 buffer[kAmBufferSize];
    u32 lastDataTime;
    void* matchingRecord;
    u8 nickname[52];
    u8 fallbackGroup[700];
};

extern s32 am_role;         // 1 host, 2 client, 3 peer
extern s32 am_child_index;  // 0..6, -1 none
extern AmInfo am_info;

int am_get_own_index();
// Tests: a message's sends go to `hook` in place of the matching channel
// (its result stands for the send's); null restores the channel.
void am_set_send_hook(std::function<int(const u8* mac, const u8* data, int size)> hook);
void am_info_reset();
void am_info_clear();

void am_make_sync();
int am_send_data(u32 type);
void am_parent_send_begin();
void am_parent_queue_all();
int am_parent_sendto_all_child(u32 type);
int a4p_SendtoAllChild(u32 type);
int am_send_is_complete();
int am_parent_send_memberlist();
void am_set_data_type(u32 type);

void am_recv_data(const u8* message, int length, const u8* mac);
void am_recv_ack();

void adhoc_sync_update(const u8* message);
int adhoc_sync_check();

void am_set_error(s32 kind, s32 code, s32 step, const u8* mac, const char* function);
s32 am_get_error_kind();
s32 adhocMatchingGetErrorCode();
s32 am_get_error_step();

s32 am_get_group_changed();
void am_set_group_changed(s32 value);
int am_settle_done();
void am_settle_tick();
void am_set_settle_count(s32 frames);
u8 am_get_ovl_byte();
u32 am_get_lobby_word();
void am_set_lobby_word(u32 word);
u8* am_get_child_mac(int i);
void am_set_child_mac(int i, const u8* mac);
u8* am_get_host_mac();
void am_set_host_mac(const u8* mac);
u8* am_get_target_mac();
void am_set_target_mac(const u8* mac);
int am_is_eight_members();
// The ad hoc layer's camera permission: the further camera types (12, 13)
// are allowed online when it is 1, or in eight-member sessions when the
// settings block's camera bit is set.
u32 am_camera_permission();
void am_set_camera_permission(u32 word);
int am_camera_types_allowed();
void am_set_eight_members(int flag);
u8 am_get_ready_mask();
void am_clear_ready_mask();
void am_set_ready_callback(void (*callback)());
u32 am_get_memberlist_word();  // 1: the host has started the game
void am_clear_memberlist_word();
u8* am_child_peer_block(int child);  // 416 bytes per child

int am_find_side_slot(int right);
int am_is_side_leader();
int am_own_side_left();
int am_own_side_not_left();

// Bulk transfer.
void am_bulk_open();
void am_bulk_close();
int am_bulk_send_begin(const void* data, int size, int target);
int am_bulk_send_step();
int am_bulk_is_done();
// 1 when the packet belongs to a transfer: a 4-byte size while the sender's
// slot is idle, or data while it receives. Everything else is a message.
int am_bulk_recv(const u8* data, int length, const u8* mac);
int am_bulk_recv_size(int slot);
int am_bulk_find_size(int size);                  // a finished slot of exactly size bytes, or -1
int am_bulk_take(void* out, int outSize, int slot);  // only a slot of exactly outSize bytes
int am_bulk_active();
void am_bulk_ack();  // the data-acknowledgement event in bulk mode
int am_bulk_chunk_count(int size);
int am_bulk_acks_seen();
u32 am_dropped();  // bad messages dropped
u32 am_ms_time();  // the system time in ms
