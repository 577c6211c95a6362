// The select1 overlay's network screens, pad-driven: the room list, the lobby,
// the set-up screens, the environment screen, the Vuroduz screens and the
// team and kit screens of the ad hoc set-up. Each reports through the log so
// that two instances' runs can be compared.
#pragma once

#include "console/types.h"
#include "net/adhoc_screens.h"
#include "overlays/select1/scene_toolkit.h"

// Room list.
int s1oRoomListOpen(int host);
void s1oRoomListUpdate();
void s1oRoomListDraw();
void s1oRoomListClose();
void s1oRoomListEnd();
void s1oRoomListReset(int flag);
// Lobby.
int s1oLobbyStep(int host);      // 4 stay, 7 start, 72 leave
void s1oLobbyClose();
void s1oLobbyEnd();
void s1oLobbyMemberMenu(int open);
// Environment screen: 0 running, 1 back, 2 decided (the host edits the block).
void s1oEnvScreenOpen();
void s1oEnvScreenClose();
int Mdsl_ExEnvStep();
// Set-up screens and views.
int s1oSetupStep();
int s1oSetupMenuStep();
// The club pick of menu screen 6's roads: moves *club over the team grid,
// 1 when CROSS decides it.
int s1oClubPickStep(u16* club);
void s1oSetupClose();
void s1oCloseViewA();
void s1oCloseViewB();
void s1oAdhocViewSet(int view, int client);
int s1oAdhocView();
void s1oSceneStart();
// Vuroduz screens.
int s1oLegendsCancelAllowed();
int s1oLegendsMenuStep();
int s1oAlternateReady();
void s1oAlternateShow(const u16* row);
int s1oAlternateStep();
void s1oAlternateClose();
int s1oAuctionStep();
// The auction screen's cursor: the lot under it (-1 none), the bid and the
// ms left of the screen's minute.
struct S1oAuctionCursor {
    int lot;
    u32 amount;
    s32 msLeft;
};
S1oAuctionCursor s1oAuctionCursor();
int s1oPairOpen(int members);
int s1oPairStep(const u16* teams, const u8* order, int members, int ownSlot);
void s1oPairClose();
int s1oTeamDataStep();

// Team select grid: 5 columns by 27 rows of clubs 67-201, then one cell of
// its own row for the player's career league team.
inline constexpr int kTsColumns = 5, kTsRows = 27, kTsCareerRow = kTsRows;

struct S1oTeamCursor {
    u32 slot, category, decided, mark, column, row;
};
u16 s1oTeamAt(u32 column, u32 row);          // 0xFFFF off the grid
bool s1oTeamCursorOnGrid(const S1oTeamCursor& c);
S1oTeamCursor* s1oTeamCursor(int side);
// One frame of the own side's grid: 0 running, 1 cancel, 2 decided. In
// co-op CROSS on the own side's team moves on to the other side's grid
// (stage 1), whose TRIANGLE comes back; its CROSS decides both.
int s1oTeamSelectStep(int side);
void s1oTeamSelectBegin(int coop);
int s1oTeamSelectStage();
void s1oTeamSelectView(int side);   // the pick (and the preview) moves to that side
void s1oTeamSelectUndo();           // back to the own side's pick, nothing marked

// Kit screen: the kit choice word (0 first kit, 1 second) and the kit state
// of each side.
u32* s1oKitChoice(int side);
u32 s1oSideState(int side);
void s1oKitSetState(int side, u32 value);
int s1oKitScreenStep(int side);   // 0 running, 1 cancel, 2 decided
void s1oKitReset();
