/*
 * Runs the shared team, kit and player lock screens of an ad hoc match, each as a step machine
 * called once per frame. Each screen opens with a sync barrier, lets the leader of a side choose,
 * sends the changes, and ends once both sides have decided. Clients send their own part to the
 * host, which merges it into its state and relays the whole to all, and the data handlers write
 * received messages into the same work areas that the steps read. Career teams travel as bulk
 * blocks after the team choice, followed by a common verdict on which of them are refused.
 */
#include "net/adhoc_screens.h"

#include "console/log.h"
#include "football/database.h"
#include "football/save_files.h"
#include "football/settings_tracking.h"
#include "football/teams.h"
#include "net/adhoc_dialog.h"
#include "net/adhoc_env.h"
#include "net/adhoc_msg.h"
#include "net/adhoc_setup.h"
#include "net/adhoc_stages.h"
#include "match/match_users.h"
#include "net/adhoc_group.h"
#include "net/adhoc_teams.h"
#include "net/online.h"
#include "players/special_match.h"
#include "overlays/formation/formation_lock.h"
#include "overlays/netlib/netlib_setup_view.h"
#include "overlays/select1/select1_net.h"
#include "runtime/file_loader.h"
#include "screens/setup/side_select.h"
#include "screens/setup/match_load.h"
#include "screens/setup/setup_flow.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {
constexpr u32 kSetupWaitMs = 60000;
constexpr u32 kCareerPaceMs = 2000;
constexpr u32 kSaveResultLoaded = 5;
constexpr int kCareerRecord = int(kLeagueTeamRecordSize), kCareerData = int(kLeagueTeamDataSize);
// The blocks hold two records followed by two data blocks, and the offsets in careerRecord and
// careerData depend on exactly this size.
static_assert(kCareerTeamBlocks == 2 * (kCareerRecord + kCareerData));

// State of the team screen, cleared at its start and end. Arrays of two are indexed by side,
// except last, which holds the own side's cursor first and the other side's second.
struct TeamWork {
    s32 step;
    // The first pair is this console's view of the two decisions; the second is what the host's
    // last message said, which a versus client waits for.
    u32 selectOk[2], selectOkRecv[2];
    // Counts changes not yet sent; coalesce lowers it after a send.
    s32 sendUpdate;
    s32 inited;
    u32 matchSide;   // 3 a side each, 4 every member on one side (co-op)
    u32 viewSide;
    u32 dyLoaded;
    u16 team[2];
    u32 dyUse[2];
    u32 start;
    S1oTeamCursor last[2];
    s32 loadSub, sendSub, recvSub, pace;
    // Start time of the present career wait, set again at each stage so that each has its own 60
    // s.
    u32 noted;
    // The verdict on the blocks after their transfer: each console's
    // refusals, the host's collection of them and its word to all.
    u32 careerOpen, careerAny, careerSub, reports, verdictIn;
    // A team number is the club a side falls back to; 0xFFFF means the side was not refused.
    u16 refused[2], verdict[2];
    // Index of the member whose refusal counts for the side; 8 is above the member indexes in use,
    // so it means none yet.
    s32 refusedBy[2];
    u8 career[kCareerTeamBlocks];   // two team records, then two player data blocks; slot = side
};
TeamWork gT;

// Once a console's minute on the team screen is up, the other side has
// 15 s more to decide, counted down in the dialog; then the set-up ends.
constexpr u32 kDecisionWindowMs = 15000;
constexpr u32 kMsgDecisionWindow = 0x00C8010D;
struct DecisionWindow {
    int on;
    u32 start;
    // Seconds last put in the dialog; -1 matches no real value and forces the first update.
    int shown;
};
DecisionWindow gWindow;
// Whether the own and the other side use a career team. They stand outside gT, so clearing gT at
// the end of the screen leaves them readable.
u32 gDyMyUse = 0, gDyOppUse = 0;

struct KitWork {
    u32 selectOk[2], recv[2];
    s32 step, sendUpdate, inited, shown;
    // The first word is the own kit choice as last seen; the second is the time at which the own
    // decision had gone out.
    u32 snap[2];
    u32 start;
};
KitWork gK;

void (*gPlayerLockHook)(u32) = nullptr;
int (*gPlayerLockLoadCheck)() = nullptr;

u8* buf() { return am_info.buffer; }
void put(int off, const void* v, int n) { std::memcpy(buf() + off, v, n); }
u32 get32(const u8* m, int off) {
    u32 v;
    std::memcpy(&v, m + off, 4);
    return v;
}
// Side indexes into arrays of two; the code relies on own() and other() being different, one 0 and
// the other 1.
int own() { return am_own_side_not_left(); }
int other() { return am_own_side_left(); }
bool host() { return am_role == 1; }

// Host to all while the previous send is done; a client once.
bool sendReady(u32 type) { return host() ? am_parent_sendto_all_child(type) != 0 : am_send_is_complete() != 0; }
// The host just starts a round here; the data goes out as later calls of sendReady drive
// am_parent_sendto_all_child. The message must therefore be in the shared buffer before this call.
// A client sends at once.
void sendNow(u32 type) {
    if (host()) am_parent_send_begin();
    else if (am_send_data(type) < 0) am_set_error(0, -1, mod_adhoc_get_step(), nullptr, "adhoc_screen_send");
}
// Several changes need at most two sends: with 3 pending, the first send leaves 1 and the second,
// which carries the newest state, leaves 0.
void coalesce(s32* pending) { *pending = *pending > 1 ? 1 : 0; }

// The opening barrier of a screen: 60 s at most.
int barrier(u32 start) {
    if (adhocMsTime() - start > kSetupWaitMs) {
        am_set_error(0, 8, 1, nullptr, "adhoc_screen_barrier");
        return -1;
    }
    return adhoc_sync_check();
}

// The opening barrier of every shared screen: the clients' syncs reach the
// host, then the host's reaches them all; 60 s at most.
struct Opening {
    // Step numbers of the owning screen, so that one barrier can drive three different step
    // machines.
    s32 hostWait, hostSend, clientWait, next;
};
// Takes the caller's step and start time by reference and moves them on directly; the host first
// waits for the clients, whereas a client sends its sync first.
void openingBegin(s32& step, u32& start, const Opening& o) {
    am_make_sync();
    start = adhocMsTime();
    if (host()) {
        step = o.hostWait;
    } else {
        sendNow(AMDT_SYNC);
        step = o.clientWait;
    }
}
void openingStep(s32& step, u32 start, const Opening& o) {
    if (step == o.hostSend) {
        // A result of 2 means that the sync has reached all children, so the host goes on after it
        // has released them.
        if (am_parent_sendto_all_child(AMDT_SYNC) == 2) step = o.next;
        return;
    }
    if (barrier(start) != 1) return;
    if (step == o.hostWait) {
        am_parent_send_begin();
        step = o.hostSend;
    } else {
        step = o.next;
    }
}

// The values must match the case labels of each screen. The kit screen starts at 3, the other two
// at 2, and the fourth value is the first step after the barrier.
constexpr Opening kTeamOpening{2, 3, 4, 5}, kKitOpening{3, 4, 5, 6}, kLockOpening{2, 3, 4, 5};

// A side still at 0xFFFF has no team yet, so the match set-up keeps the one it has.
void teamsToSetup() {
    MatchSetup* s = mstSetup();
    for (int side = 0; side < 2; ++side)
        if (gT.team[side] != 0xFFFF) s->teamId[side] = gT.team[side];
}

u16 cursorTeam(int side) {
    const S1oTeamCursor* c = s1oTeamCursor(side);
    return s1oTeamAt(c->column, c->row);
}

bool coopSetup() { return gT.matchSide == 4; }

// Every member on one side (or none on the right) is a co-op set-up.
u32 matchSideNow() {
    // The host is not in the client number, hence the 1 added. Of four members, two on the right
    // give 3, while none or all four on the right give 4.
    const int members = std::clamp(adhocMatchingGetClientNum() + 1, 1, 8);
    int right = 0;
    for (int n = 0; n < members; ++n) right += cselSide(n) > 0;
    return right == 0 || right == members ? 4 : 3;
}

// Side 0's record comes first, then side 1's, then the data blocks in the same order; side 1's
// data starts at two records plus one data block.
u8* careerRecord(u8* blocks, int side) { return blocks + kCareerRecord * (side & 1); }
u8* careerData(u8* blocks, int side) { return blocks + 2 * kCareerRecord + kCareerData * (side & 1); }

// The loaded user team 371 into the side's slot of the blocks, its pointer
// word left out.
bool ownTeamToSlot(int side) {
    const UserTeamRecord* t = dbUserTeamRecord(kUserTeamA);
    const u8* data = t ? t->dataBlock.get() : nullptr;
    if (!data) return false;
    std::memcpy(careerRecord(gT.career, side), t, kCareerRecord);
    // The first word is an address that means nothing on another console;
    // adhoc_team_select_install puts the receiver's own pointer back.
    std::memset(careerRecord(gT.career, side), 0, 4);
    std::memcpy(careerData(gT.career, side), data, kCareerData);
    return true;
}

// The decided side's career team from the card; 0 while the dialog runs.
// In co-op a loaded team moves the pick on to the other side's team and a
// failed load back to the own side's.
int careerLoadStep(int side) {
    // Called each frame in step 8. It asks for the dialog until that is accepted, then waits for
    // both the dialog and the file loads, and returns 1 on success as well as on failure.
    if (gT.loadSub == 0) {
        if (!sctRequestSaveDialog(kSctKindLeagueTeam, 0)) return 0;
        gT.loadSub = 1;
        return 0;
    }
    if (sctStepSaveDialog() == 0 || !fileAllDone()) return 0;
    gT.loadSub = 0;
    const bool loaded = sctGetSaveDialogResult() == kSaveResultLoaded && ownTeamToSlot(side);
    S1oTeamCursor* c = s1oTeamCursor(side);
    if (!loaded) {
        // Back to the team screen with the cell unmarked.
        c->decided = c->mark = 0;
        if (coopSetup()) s1oTeamSelectUndo();
        gT.dyUse[side] = 0;
        logf("adhoc: career team of side %d not loaded; back to the team screen", side);
        return 1;
    }
    gT.dyUse[side] = 1;
    gT.team[side] = kCareerTeamPlaceholder;
    gT.sendUpdate++;
    if (coopSetup()) {
        gT.viewSide = 1;
        // This stops coopPick from starting the load again while the placeholder is still the own
        // side's team.
        gT.dyLoaded = 1;
        s1oTeamSelectView(1);
    } else {
        // In versus the loaded team is also the decision, so step 8 goes on to step 7 rather than
        // back to the choice.
        gT.selectOk[side] = 1;
        c->mark = 1;
        mod_adhoc_dialog(0x01FA0002, 0, nullptr);
    }
    logf("adhoc: career team of side %d loaded (team %u)", side, dbUserTeamRecord(kUserTeamA)->baseTeam);
    return 1;
}

// A wait on the other console ends at 60 s as a time-out.
bool careerWaitOver() {
    // Being over sets the error as a side effect. Callers treat true as the end of their stage, so
    // the step machine does not hang on a silent console.
    if (adhocMsTime() - gT.noted <= kSetupWaitMs) return false;
    am_set_error(0, 8, 1, nullptr, "adhoc_team_select_career");
    return true;
}

// Received blocks stay here until adhoc_career_take has checked them, so a refused record does not
// reach gT.career.
std::vector<u8> gCareerRx;

bool careerUsed(int side) { return side == own() ? gDyMyUse != 0 : gDyOppUse != 0; }
// A side's career team comes from a peer unless this console leads that side.
bool careerFromPeer(int side) { return side != own() || !am_is_side_leader(); }

// One receive of the blocks: 1 taken, 0 running.
int careerReceive() {
    if (gCareerRx.size() != size_t(kCareerTeamBlocks)) gCareerRx.assign(size_t(kCareerTeamBlocks), 0);
    // A time-out also counts as finished, but then nothing is taken from the buffer.
    if (legen_conv_recv_dy(0) != 1) return careerWaitOver() ? 1 : 0;
    adhoc_career_take(gCareerRx.data());
    return 1;
}

// A refused side plays its fallback club on this console at once; the
// host's verdict makes every console play the same.
void careerFallBack(int side, u16 team) {
    gT.dyUse[side] = 0;
    // The use flag has to go too, or adhoc_team_select_install would put the career blocks over
    // the fallback club.
    if (side == own()) gDyMyUse = 0;
    else gDyOppUse = 0;
    gT.team[side] = team;
    mstSetup()->teamId[side] = team;
}

// The same three ranges that adhoc_random_team draws from, both ends included; a received fallback
// outside them is dropped.
bool fallbackTeam(u16 t) { return (t >= 67 && t <= 201) || (t >= 242 && t <= 279) || (t >= 331 && t <= 349); }

// Sixteen bytes: type at 0, size at 4, sender at 8 and the two teams at 12. A client gives its own
// index as sender, and the host's verdict uses -1.
void careerMessage(s32 sender, const u16* teams) {
    u8 m[16] = {};
    const u32 type = AMDT_CAREER, size = sizeof m;
    std::memcpy(m, &type, 4);
    std::memcpy(m + 4, &size, 4);
    std::memcpy(m + 8, &sender, 4);
    std::memcpy(m + 12, teams, 4);
    put(0, m, sizeof m);
}

void careerVerdictApply(const u16* verdict) {
    for (int side = 0; side < 2; ++side) {
        if (verdict[side] == 0xFFFF) continue;
        careerFallBack(side, verdict[side]);
        logf("adhoc: career team of side %d refused; every console plays team %u", side, verdict[side]);
    }
}

// Client: its refusals to the host, then the host's verdict (60 s at most).
int careerVerdictClient() {
    // The report goes out once, even when nothing was refused, because the host waits for a report
    // from each client.
    if (gT.careerSub == 0) {
        adhoc_career_report();
        sendNow(AMDT_CAREER);
        gT.careerSub = 1;
        gT.noted = adhocMsTime();
        return 0;
    }
    // The verdict is applied in adhoc_career_data when it arrives, so this just waits for the
    // flag.
    return gT.verdictIn || careerWaitOver() ? 1 : 0;
}

// Host: every client's refusals, then the verdict to all.
int careerVerdictHost() {
    if (gT.careerSub == 1) {
        // After 60 s the host decides with the reports it has, so a missing client does not stop
        // the others.
        if (!adhoc_career_reports_in() && !careerWaitOver()) return 0;
        adhoc_career_decide();
        am_parent_send_begin();
        gT.careerSub = 2;
        gT.noted = adhocMsTime();
        return 0;
    }
    return am_parent_sendto_all_child(AMDT_CAREER) == 2 || careerWaitOver() ? 1 : 0;
}
}  // namespace

// Checks and stores the blocks that came from a peer. Returns 0 if a side was refused; that side
// gets a random club at once, and the choice is noted for the report.
int adhoc_career_take(const u8* rx) {
    int taken = 1;
    for (int side = 0; side < 2; ++side) {
        // A side without a career team, or one that this console leads, has nothing to take: for
        // the latter the slot is filled from the own loaded team.
        if (!careerUsed(side) || !careerFromPeer(side)) continue;
        const u8* rec = rx + kCareerRecord * side;
        if (const char* why = savLeagueTeamFault(rec)) {
            const u16 team = adhoc_random_team();
            careerFallBack(side, team);
            gT.refused[side] = team;
            gT.refusedBy[side] = am_get_own_index();
            logf("adhoc: career team of side %d refused: %s; it plays team %u", side, why, team);
            taken = 0;
            continue;
        }
        std::memcpy(careerRecord(gT.career, side), rec, kCareerRecord);
        std::memcpy(careerData(gT.career, side), rx + 2 * kCareerRecord + kCareerData * side, kCareerData);
        // The team number is the low byte at 368 with the high byte at 369.
        logf("adhoc: career team of side %d received (team %u)", side, u32(rec[368] | rec[369] << 8));
    }
    return taken;
}

// Must run after the use flags are set, as careerAny is worked out from them. Opening the exchange
// here lets adhoc_career_data accept messages that come before this console reaches its verdict
// step.
void adhoc_career_begin() {
    gT.careerOpen = 1;
    gT.careerAny = gDyMyUse || gDyOppUse;
    gT.refused[0] = gT.refused[1] = 0xFFFF;
    gT.refusedBy[0] = gT.refusedBy[1] = 8;
    gT.careerSub = gT.reports = gT.verdictIn = 0;
}

void adhoc_career_report() { careerMessage(am_get_own_index(), gT.refused); }

int adhoc_career_reports_in() {
    const int clients = std::clamp(adhocMatchingGetClientNum(), 0, 7);
    // One bit per client, with bit 0 left out for the host: two clients give 0b111 without bit 0,
    // so bits 1 and 2 are needed. With no clients the mask is 0 and the wait ends at once.
    const u32 all = ((1u << (clients + 1)) - 1) & ~1u;
    return (gT.reports & all) == all;
}

// The host applies the verdict to itself and then writes it to the shared buffer, ready for the
// send that careerVerdictHost starts next.
void adhoc_career_decide() {
    std::memcpy(gT.verdict, gT.refused, sizeof gT.verdict);
    careerVerdictApply(gT.verdict);
    careerMessage(-1, gT.verdict);
}

void adhoc_career_data(const u8* m, int size) {
    if (!gT.careerOpen || size < 16) return;
    s32 sender;
    std::memcpy(&sender, m + 8, 4);
    u16 teams[2];
    std::memcpy(teams, m + 12, 4);
    // Both teams are checked before anything is changed, so one bad number drops the whole
    // message.
    for (u16 t : teams)
        if (t != 0xFFFF && !fallbackTeam(t)) {
            logf("adhoc: career verdict dropped: team %u", t);
            return;
        }
    if (!host()) {
        // A client takes the first verdict and ignores repeats; a sender other than -1 is no
        // verdict.
        if (sender != -1 || gT.verdictIn) return;
        std::memcpy(gT.verdict, teams, sizeof teams);
        gT.verdictIn = 1;
        careerVerdictApply(gT.verdict);
        return;
    }
    if (sender < 1 || sender > 7) {
        logf("adhoc: career verdict dropped: member %d", sender);
        return;
    }
    gT.reports |= 1u << sender;
    // The lowest member index wins, so the result does not depend on arrival order: reports from 3
    // and then 1 end with 1's club, and so do reports from 1 and then 3.
    for (int side = 0; side < 2; ++side)
        if (teams[side] != 0xFFFF && sender < gT.refusedBy[side]) {
            gT.refused[side] = teams[side];
            gT.refusedBy[side] = sender;
        }
}

void adhoc_career_use_set(u32 own, u32 opp) {
    gDyMyUse = own;
    gDyOppUse = opp;
}

u32 adhoc_dy_my_use() { return gDyMyUse; }
u32 adhoc_dy_opp_use() { return gDyOppUse; }
u8* adhoc_career_blocks() { return gT.career; }

int legen_conv_send_dy(int reset) {
    if (reset) {
        gT.sendSub = 0;
        // The first five calls after a reset return 0 without sending.
        gT.pace = 5;
        return 1;
    }
    if (gT.sendSub == 0 && gT.pace > 0) {
        --gT.pace;
        return 0;
    }
    return mod_adhoc_bulk_send(&gT.sendSub, gT.career, kCareerTeamBlocks);
}

int legen_conv_recv_dy(int reset) {
    if (reset) {
        gT.recvSub = 0;
        return 1;
    }
    if (gCareerRx.size() != size_t(kCareerTeamBlocks)) gCareerRx.assign(size_t(kCareerTeamBlocks), 0);
    // The sub-step must be reset before a new transfer, which the team screen does with an
    // argument of 1.
    return mod_adhoc_bulk_recv(&gT.recvSub, gCareerRx.data(), kCareerTeamBlocks);
}

// Gives the squad entries fixed numbers by side so that the two teams cannot share one: entry 3 of
// side 1 becomes 0x7083, while side 0 ends at 0x707F. Empty entries stay 0 and lose their source
// player.
void adhoc_team_renumber(u8* record, int side) {
    UserTeamRecord t;
    std::memcpy(&t, record, sizeof t);
    const u16 base = side ? 0x7080 : 0x7060;
    for (int i = 0; i < 32; ++i) {
        if (t.squad[i] == 0) t.sourcePlayers[i] = 0;
        else t.squad[i] = u16(base + i);
    }
    std::memcpy(record, &t, sizeof t);
}

void adhoc_team_select_install() {
    MatchSetup* s = mstSetup();
    for (int side = 0; side < 2; ++side) {
        const bool use = side == own() ? gDyMyUse : gDyOppUse;
        // The mark is cleared for both sides first, so a side without a career team does not keep
        // one from an earlier match.
        nloSetCareerTeam(side, 0);
        if (!use) continue;
        const TeamId slot = side == 0 ? kUserTeamA : kUserTeamB;
        UserTeamRecord* t = side == 0 ? dbUserTeamRecord(kUserTeamA) : dbEnsureUserTeam372();
        u8* data = t ? t->dataBlock.get() : nullptr;
        if (!data) {
            logf("adhoc: career team of side %d has no user team %u", side, slot);
            continue;
        }
        // The record copied below has a zero in its pointer word, so this console's pointer is
        // saved and put back; without it the player data would be lost to the record.
        const Ptr32<u8> keep = t->dataBlock;
        u8* rec = careerRecord(gT.career, side);
        adhoc_team_renumber(rec, side);
        std::memcpy(t, rec, kCareerRecord);
        t->dataBlock = keep;
        std::memcpy(data, careerData(gT.career, side), kCareerData);
        // The user team's own emblem follows the slot the team lands in.
        auto* club = reinterpret_cast<ClubTeamRecord*>(data);
        // A team saved from slot A carries 444. Landing on side 1 it must carry 445, or it would
        // show the emblem of the team on the other side; other emblem values are left alone.
        const u32 mine = side ? 445 : 444, theirs = side ? 444 : 445;
        for (u8* e : {club->emblemNational, club->emblemClub})
            if (get32(e, 0) == theirs) std::memcpy(e, &mine, 4);
        s->teamId[side] = slot;
        nloSetCareerTeam(side, 1);
        logf("adhoc: career team of side %d installed as %u (team %u)", side, slot, t->baseTeam);
    }
}

// Clubs 242 to 279 and 331 to 349 are copied into the side's user team slot. It runs after the
// career install, whose sides already hold a slot number and are passed over here.
void adhoc_team_select_user_teams() {
    MatchSetup* s = mstSetup();
    for (int side = 0; side < 2; ++side) {
        const u16 t = s->teamId[side];
        if (!((t >= 331 && t <= 349) || (t >= 242 && t <= 279))) continue;
        const TeamId slot = side == 0 ? kUserTeamA : kUserTeamB;
        if (side == 1) dbEnsureUserTeam372();
        if (!dbClubRecordCopyToUserTeam(t, slot)) {
            logf("adhoc: team %u of side %d not built into user team %u", t, side, slot);
            continue;
        }
        s->teamId[side] = slot;
        logf("adhoc: team %u of side %d plays as user team %u", t, side, slot);
    }
}

void adhocSetPlayerLockHook(void (*set)(u32)) { gPlayerLockHook = set; }
void adhocSetPlayerLockLoadCheck(int (*ready)()) { gPlayerLockLoadCheck = ready; }

// Draws from one of three ranges, by the special match flags: 19 teams from 331, 38 from 242, or
// 135 from 67 in the usual case.
u16 adhoc_random_team() {
    if (mmsGetSpecialFlagA() == 5) return u16(331 + adhocRand() % (349 - 331 + 1));
    if (mmsGetSpecialFlagB() == 3) return u16(242 + adhocRand() % (279 - 242 + 1));
    return u16(67 + adhocRand() % (201 - 67 + 1));
}

void adhoc_team_select_reset() {
    gT = {};
    gWindow = {};
    gDyMyUse = gDyOppUse = 0;
}
// The kits are reset just when the screen had been started; a call before that leaves them alone.
void adhoc_team_select_term() {
    if (gT.inited) s1oKitReset();
    gT = {};
}

// Builds the 96 bytes: cursors from 8, decisions from 72, teams from 80, the view at 84 and the
// career flags from 88. It starts from the buffer's present contents, so parts this console may
// not write pass through unchanged.
void make_send_data() {
    u8 m[96] = {};
    std::memcpy(m, buf(), 96);
    const u32 type = AMDT_TEAMSELECT, size = 96;
    std::memcpy(m, &type, 4);
    std::memcpy(m + 4, &size, 4);
    for (int side = 0; side < 2; ++side) {
        // The host writes both sides and a client just its own, except that a co-op leader picks
        // for both.
        if (!host() && side != own() && !(coopSetup() && am_is_side_leader())) continue;
        std::memcpy(m + 8 + 24 * side, s1oTeamCursor(side), 24);
        std::memcpy(m + 72 + 4 * side, &gT.selectOk[side], 4);
        std::memcpy(m + 80 + 2 * side, &gT.team[side], 2);
        std::memcpy(m + 88 + 4 * side, &gT.dyUse[side], 4);
    }
    if (host()) std::memcpy(m + 84, &gT.viewSide, 4);
    put(0, m, 96);
}

namespace {
// The own side's pick in co-op: the leader picks both sides' teams, the own
// one first; its career team loads between the two picks.
void coopPick(int side, bool decide) {
    const int o = side ^ 1;
    gT.team[o] = cursorTeam(o);
    if (decide) {
        gT.selectOk[side] = gT.selectOk[o] = 1;
        s1oTeamCursor(side)->mark = 1;
        s1oTeamCursor(o)->mark = 1;
        return;
    }
    u32 view = 1;
    // Stage 0 is the pick of the own side. Coming back to it forgets the loaded career team, so
    // choosing the cell again loads it again.
    if (s1oTeamSelectStage() == 0) {
        gT.dyLoaded = 0;
        view = 0;
    } else if (!gT.dyLoaded && gT.team[side] == kCareerTeamPlaceholder) {
        // Step 8 loads the career team before the second pick; teamMainStep sees the new step and
        // leaves without deciding.
        gT.step = 8;
        return;
    }
    if (view != gT.viewSide) {
        gT.viewSide = view;
        gT.sendUpdate++;
    }
}

// One frame of a side leader's choice. Returns 1 when the screen itself returns 1, otherwise 0;
// reaching step 7 means that the decision has been handed to the sender.
int teamMainStep() {
    const int side = own(), o = other();
    const bool coop = coopSetup();
    if (!gT.selectOk[side]) {
        const int r = s1oTeamSelectStep(side);
        if (r == 1) return 1;
        gT.team[side] = cursorTeam(side);
        bool decide = r == 2;
        if (mod_adhoc_timer(mod_adhoc_timer_value()) == 1) {
            mod_adhoc_timer_hold();
            // With the time up there is none left for a load dialog, so a career cell that was not
            // loaded becomes a random club.
            if (gT.team[side] == kCareerTeamPlaceholder && !gT.dyLoaded) gT.team[side] = adhoc_random_team();
            if (coop && (gT.viewSide == 0 || cursorTeam(o) == kCareerTeamPlaceholder)) {
                gT.team[o] = adhoc_random_team();
                gT.selectOk[side] = gT.selectOk[o] = 1;
                s1oTeamCursor(side)->mark = s1oTeamCursor(o)->mark = 1;
                // Both sides are already decided here, so the usual decision path below must not
                // run again.
                decide = false;
            } else {
                decide = true;
            }
        }
        // In versus a career team is loaded before it counts as decided; careerLoadStep then sets
        // selectOk itself.
        if (!coop && decide && gT.team[side] == kCareerTeamPlaceholder && !gT.dyUse[side]) {
            gT.step = 8;
            return 0;
        }
        if (coop && !gT.selectOk[side]) coopPick(side, decide);
        if (gT.step == 8) return 0;
        if (decide && !coop) {
            gT.selectOk[side] = 1;
            s1oTeamCursor(side)->mark = 1;
        }
        if (gT.selectOk[side]) {
            gT.sendUpdate++;
            mod_adhoc_dialog(0x01FA0002, 0, nullptr);
            logf("adhoc: side %d team %u decided", side, gT.team[side]);
            if (coop) logf("adhoc: side %d team %u decided", o, gT.team[o]);
        }
        teamsToSetup();
    } else {
        mod_adhoc_dialog_update();
    }
    for (int k = 0; k < (coop ? 2 : 1); ++k) {
        const int at = k ? o : side;
        const S1oTeamCursor now = *s1oTeamCursor(at);
        // The cursors are compared with the last frame's, so a send is asked for on a move and not
        // on each frame. In co-op the leader's second cursor is watched as well.
        if (std::memcmp(&now, &gT.last[k], sizeof now) != 0) {
            gT.last[k] = now;
            gT.sendUpdate++;
        }
    }
    if (sendReady(AMDT_TEAMSELECT)) {
        if (gT.sendUpdate) {
            make_send_data();
            sendNow(AMDT_TEAMSELECT);
            coalesce(&gT.sendUpdate);
        } else if (gT.selectOk[side] && (!coop || gT.selectOk[o])) {
            gT.step = 7;
        }
    }
    return 0;
}

// The co-op side's blocks travel from its leader; in versus the host
// gathers the client's and sends both to all.
bool hostReceives() { return coopSetup() ? !am_is_side_leader() && gDyMyUse : gDyOppUse != 0; }
// In versus the host sends if either side uses a career team, since all consoles need both blocks;
// in co-op it sends just when it leads the side.
bool hostSends() { return coopSetup() ? am_is_side_leader() && gDyMyUse : gT.careerAny != 0; }
bool clientReceives() { return coopSetup() ? !am_is_side_leader() && gDyMyUse : gT.careerAny != 0; }
}  // namespace

// Returns 0 while this console's own minute still runs, 1 during the countdown and -1 once the
// window has run out and the error is set.
int adhoc_decision_window() {
    const u32 now = adhocMsTime();
    if (!gWindow.on) {
        const bool up = mod_adhoc_timer_held() || mod_adhoc_timer(mod_adhoc_timer_value()) == 1;
        if (!up) return 0;
        mod_adhoc_timer_hold();
        gWindow = {1, now, -1};
        logf("adhoc: team select: the other side has %u ms to decide", kDecisionWindowMs);
    }
    // Both values are unsigned, so the difference stays right when the millisecond clock wraps.
    const u32 spent = now - gWindow.start;
    if (spent >= kDecisionWindowMs) {
        am_set_error(0, 8, 1, nullptr, "adhoc_team_select");
        return -1;
    }
    // Rounded up, so the count shows 15 at the start, 14 after 1000 ms and 1 until the end; it
    // does not show 0 while time is left.
    const int left = int((kDecisionWindowMs - spent + 999) / 1000);
    if (left != gWindow.shown) {
        gWindow.shown = left;
        mod_adhoc_dialog_seconds(kMsgDecisionWindow, left, "The other side has %s seconds to decide.");
    }
    return 1;
}

// Returns 0 while running, 1 when the choice is left and 2 when the teams are installed. Steps 2
// to 4 are the barrier, 6 is the choice, 7 the wait for both sides and 8 the career load. Then a
// client goes through 9 and 11, the host through 10 and 12, and both finish at 13.
int adhoc_team_select() {
    switch (gT.step) {
    case 0:
        gT = {};
        gWindow = {};
        gDyMyUse = gDyOppUse = 0;
        am_info.adhocmatchingEnd = 0;
        mod_adhoc_timer(0);
        s1oKitReset();
        gT.matchSide = matchSideNow();
        s1oTeamSelectBegin(coopSetup());
        gT.team[0] = gT.team[1] = 0xFFFF;
        gT.inited = 1;
        mod_adhoc_dialog(0x01FA0002, 0, nullptr);
        if (host()) {
            // The host starts with the teams under both cursors, so the set-up has a team for each
            // side before anyone moves.
            gT.team[0] = cursorTeam(0);
            gT.team[1] = cursorTeam(1);
            teamsToSetup();
        }
        if (coopSetup()) logf("adhoc: team select for one side");
        openingBegin(gT.step, gT.start, kTeamOpening);
        return 0;
    case 2:
    case 3:
    case 4: openingStep(gT.step, gT.start, kTeamOpening); return 0;
    case 5:
        mod_adhoc_dialog_close();
        mod_adhoc_timer(60000);
        gT.last[0] = *s1oTeamCursor(own());
        gT.last[1] = *s1oTeamCursor(other());
        // Members who do not lead their side skip the choice and follow it from step 7.
        gT.step = am_is_side_leader() ? 6 : 7;
        if (gT.step == 7) mod_adhoc_dialog(0x01FA0002, 0, nullptr);
        return 0;
    case 6: return teamMainStep();
    case 7: {
        mod_adhoc_dialog_update();
        if (!sendReady(AMDT_TEAMSELECT)) return 0;
        if (gT.sendUpdate) {
            make_send_data();
            sendNow(AMDT_TEAMSELECT);
            coalesce(&gT.sendUpdate);
            return 0;
        }
        // In co-op the watchers take both sides' words from the leader.
        const u32* ok = host() || coopSetup() ? gT.selectOk : gT.selectOkRecv;
        // The host's selectOk collects both sides' words. A versus client goes by the pair the
        // host sent back, so it does not leave before the host has both decisions.
        if (!(ok[0] && ok[1])) {
            adhoc_decision_window();
            return 0;
        }
        // The placeholder alone is not enough: the use flag shows that the team was really loaded
        // on its leader's console.
        gDyMyUse = gT.team[own()] == kCareerTeamPlaceholder && gT.dyUse[own()];
        gDyOppUse = gT.team[other()] == kCareerTeamPlaceholder && gT.dyUse[other()];
        adhoc_career_begin();
        // Both transfers start from their first sub-step, as an earlier match may have left them
        // elsewhere.
        legen_conv_send_dy(1);
        legen_conv_recv_dy(1);
        gT.noted = adhocMsTime();
        // Without a career team nothing travels.
        gT.step = !gT.careerAny ? 13 : host() ? 10 : 9;
        return 0;
    }
    case 8:
        if (careerLoadStep(own())) gT.step = gT.selectOk[own()] ? 7 : 6;
        return 0;
    case 9:   // client: its own career team to the host
        if (gDyMyUse && am_is_side_leader()) {
            // The sender holds back for 2 s from the start of the stage, while the receiving side
            // is already polling.
            if (adhocMsTime() - gT.noted < kCareerPaceMs) return 0;
            const int r = legen_conv_send_dy(0);
            if (r == 0 && !careerWaitOver()) return 0;
            if (r < 0) am_set_error(0, -1, mod_adhoc_get_step(), nullptr, "legen_conv_send_dy");
        }
        // The receive is reset and its 60 s started anew, because step 11 begins a separate
        // transfer from the host.
        legen_conv_recv_dy(1);
        gT.noted = adhocMsTime();
        gT.step = 11;
        return 0;
    case 10:   // host: the client's career team
        if (hostReceives() && careerReceive() == 0) return 0;
        // The receive does not fill a side that this console leads, so the host puts its own team
        // in the slot before both go out.
        if (gDyMyUse && am_is_side_leader()) ownTeamToSlot(own());
        gT.noted = adhocMsTime();
        gT.step = 12;
        return 0;
    case 11:   // client: both teams from the host, then the verdict on them
        // The verdict call sets careerSub to 1 in the same frame in which the blocks are taken, so
        // they are not received twice.
        if (gT.careerSub == 0 && clientReceives() && careerReceive() == 0) return 0;
        if (careerVerdictClient()) gT.step = 13;
        return 0;
    case 12:   // host: both teams to all, then the verdict on them
        if (gT.careerSub == 0) {
            if (hostSends()) {
                if (adhocMsTime() - gT.noted < kCareerPaceMs) return 0;
                const int r = legen_conv_send_dy(0);
                if (r == 0 && !careerWaitOver()) return 0;
                if (r < 0) am_set_error(0, -1, mod_adhoc_get_step(), nullptr, "legen_conv_send_dy");
            }
            // From here careerVerdictHost takes over: 1 collects the reports and 2 sends the
            // verdict.
            gT.careerSub = 1;
            gT.noted = adhocMsTime();
            return 0;
        }
        if (careerVerdictHost()) gT.step = 13;
        return 0;
    default:
        // The order matters: the picked numbers go in first, the career install replaces them with
        // slots, the other clubs are copied next, and gT is cleared last because the install reads
        // its blocks.
        teamsToSetup();
        adhoc_team_select_install();
        adhoc_team_select_user_teams();
        mod_adhoc_timer(0);
        mod_adhoc_dialog_close();
        logf("adhoc: teams %u %u", mstSetup()->teamId[0], mstSetup()->teamId[1]);
        gT = {};
        return 2;
    }
}

// Takes a team message from the network into gT. Messages that are short, or that come before the
// screen starts or after its last wait, are ignored.
void adhoc_teamselect_data(const u8* m, int size) {
    if (!gT.inited || gT.step >= 13 || size < 96) return;
    const int o = other();
    // A side's watchers mirror its leader's screen.
    const bool takesOwn = !am_is_side_leader();
    S1oTeamCursor c[2];
    std::memcpy(c, m + 8, sizeof c);
    u16 team[2];
    std::memcpy(team, m + 80, 4);
    // A side's block is checked only where the sender wrote it.
    for (int side = 0; side < 2; ++side) {
        const bool taken = side == o || takesOwn;
        if (!taken) continue;
        // A team passes if it is unset, matches the cell under the cursor or is at most 372. The
        // last case lets in a number that differs from its cell, such as a random club.
        if (!s1oTeamCursorOnGrid(c[side]) || (team[side] != 0xFFFF && team[side] != s1oTeamAt(c[side].column, c[side].row) &&
                                                 team[side] > 372)) {
            logf("adhoc: team select message dropped: side %d off the grid", side);
            return;
        }
    }
    auto take = [&](int side) {
        *s1oTeamCursor(side) = c[side];
        gT.dyUse[side] = get32(m, 88 + 4 * side);
        gT.team[side] = team[side];
        gT.selectOk[side] = get32(m, 72 + 4 * side) != 0;
        if (team[side] != 0xFFFF) mstSetup()->teamId[side] = team[side];
    };
    take(o);
    if (takesOwn) take(own());
    if (host()) {
        // On the host this is the relay: the next send carries the merged state to all clients.
        gT.sendUpdate++;
        return;
    }
    gT.selectOkRecv[0] = get32(m, 72) != 0;
    gT.selectOkRecv[1] = get32(m, 76) != 0;
    const u32 view = get32(m, 84) ? 1 : 0;
    if (view != gT.viewSide) {
        gT.viewSide = view;
        if (takesOwn) s1oTeamSelectView(int(view));
    }
}

void adhoc_uniform_select_reset() { gK = {}; }
void adhoc_uniform_select_term() { gK = {}; }

namespace {
// Thirty-two bytes: kit choices from 8, screen states from 16 and decisions from 24. As in
// make_send_data, a client fills just its own side and leaves the other as the buffer has it.
void buildUniform() {
    u8 m[32];
    std::memcpy(m, buf(), 32);
    const u32 type = AMDT_UNIFORM, size = 32;
    std::memcpy(m, &type, 4);
    std::memcpy(m + 4, &size, 4);
    for (int side = 0; side < 2; ++side) {
        if (!host() && side != own()) continue;
        const u32 state = s1oSideState(side);
        std::memcpy(m + 8 + 4 * side, s1oKitChoice(side), 4);
        std::memcpy(m + 16 + 4 * side, &state, 4);
        std::memcpy(m + 24 + 4 * side, &gK.selectOk[side], 4);
    }
    put(0, m, 32);
}
}  // namespace

// Returns 0 while running, 1 when the kit screen is left and 2 when both kits are stored. Steps 3
// to 5 are the barrier, 7 is the leader's choice and 8 the wait for both decisions.
int adhoc_uniform_select() {
    switch (gK.step) {
    case 0:
        gK = {};
        gK.inited = 1;
        mod_adhoc_timer(0);
        gK.shown = 1;
        openingBegin(gK.step, gK.start, kKitOpening);
        return 0;
    case 3:
    case 4:
    case 5: openingStep(gK.step, gK.start, kKitOpening); return 0;
    case 6:
        mod_adhoc_dialog_close();
        mod_adhoc_timer(60000);
        gK.snap[0] = *s1oKitChoice(own());
        gK.step = am_is_side_leader() ? 7 : 8;
        return 0;
    case 7: {
        const int side = own();
        if (!gK.selectOk[side]) {
            const int r = s1oKitScreenStep(side);
            if (r == 1) return 1;
            bool decide = r == 2;
            if (mod_adhoc_timer(mod_adhoc_timer_value()) == 1) {
                // When the minute is up, the kit shown at that moment is taken as the decision.
                mod_adhoc_timer_hold();
                decide = true;
            }
            if (decide) {
                gK.selectOk[side] = 1;
                // One side's members decide for both in co-op.
                if (matchSideNow() == 4) gK.selectOk[other()] = 1;
                gK.sendUpdate++;
                mod_adhoc_dialog(0x01FA0002, 0, nullptr);
                logf("adhoc: side %d kit %u decided", side, *s1oKitChoice(side));
            }
        } else {
            mod_adhoc_dialog_update();
        }
        if (*s1oKitChoice(side) != gK.snap[0]) {
            gK.snap[0] = *s1oKitChoice(side);
            gK.sendUpdate++;
        }
        if (sendReady(AMDT_UNIFORM)) {
            if (gK.sendUpdate) {
                buildUniform();
                sendNow(AMDT_UNIFORM);
                coalesce(&gK.sendUpdate);
            } else if (gK.selectOk[side]) {
                // Reached when the decision is made and no change is waiting to be sent.
                gK.step = 8;
                gK.snap[1] = adhocMsTime();
            }
        }
        return 0;
    }
    case 8: {
        mod_adhoc_dialog_update();
        if (adhocEnvWord(12) == 1 && (host() || gK.selectOk[other()])) {
            gK.step = 9;
            return 0;
        }
        if (!sendReady(AMDT_UNIFORM)) return 0;
        if (gK.sendUpdate) {
            buildUniform();
            sendNow(AMDT_UNIFORM);
            coalesce(&gK.sendUpdate);
            return 0;
        }
        // As on the team screen, the host goes by its collected words and a client by those the
        // host sent back.
        const u32* ok = host() ? gK.selectOk : gK.recv;
        if (ok[0] && ok[1]) gK.step = 9;
        else if (adhocMsTime() - gK.snap[1] > kSetupWaitMs) am_set_error(0, 8, 1, nullptr, "adhoc_uniform_select");
        return 0;
    }
    default: {
        MatchSetup* s = mstSetup();
        s->sideKitChoice[0] = u8(*s1oKitChoice(0) & 1);
        s->sideKitChoice[1] = u8(*s1oKitChoice(1) & 1);
        logf("adhoc: kits %u %u", s->sideKitChoice[0], s->sideKitChoice[1]);
        mod_adhoc_dialog_close();
        mod_adhoc_timer(0);
        gK = {};
        return 2;
    }
    }
}

// Takes a kit message. The other side's kit and state are mirrored on all consoles, the host
// relays them, and a console that does not lead its side also takes its own side's.
void adhoc_uniform_data(const u8* m, int size) {
    if (!gK.inited || size < 32) return;
    const int o = other();
    auto take = [&](int side) {
        *s1oKitChoice(side) = get32(m, 8 + 4 * side) & 1;
        s1oKitSetState(side, get32(m, 16 + 4 * side));
    };
    take(o);
    if (host()) {
        gK.selectOk[o] = get32(m, 24 + 4 * o) != 0;
        gK.sendUpdate++;
        return;
    }
    gK.recv[0] = get32(m, 24) != 0;
    gK.recv[1] = get32(m, 28) != 0;
    if (!am_is_side_leader()) {
        take(own());
        gK.selectOk[0] = gK.recv[0];
        gK.selectOk[1] = gK.recv[1];
    } else {
        gK.selectOk[o] = gK.recv[o];
    }
}

// The player lock: each side decides which squad player each of its members
// controls; the consoles mirror each side's eight lock bytes and its decision.
namespace {
// State of the lock screen. The lock bytes themselves are kept by the formation code and reached
// through fmoLockBytes: one byte per member, 0xFF for no player.
struct LockWork {
    u32 ok[2];
    s32 step, inited, send, received;
    // The own side's row as the host sent it. It waits here until step 6, which copies it and
    // refreshes the list together.
    u8 receivedRow[8];
    u32 start;
};
LockWork gL;

// Side -1 maps to index 0 and another non-zero value to index 1; a member at 0 belongs to neither.
bool memberOnSide(int member, int side) {
    const s8 s = cselSide(member);
    return s != 0 && (s == -1 ? 0 : 1) == side;
}

u32 headerWord(const u8* block, int off) {
    u32 v;
    std::memcpy(&v, block + off, 4);
    return v;
}

bool coop() { return am_find_side_slot(0) == -1 || am_find_side_slot(1) == -1; }

// The own side's lock list: its club, its members and their names.
void openLockList(int side) {
    // Each name has 33 zeroed bytes and at most 32 are copied, so it stays terminated even at full
    // length.
    char names[8][33] = {};
    const char* list[8];
    u8 members = 0;
    for (int m = 0; m < 8; ++m) {
        if (memberOnSide(m, side)) members = u8(members | 1u << m);
        if (const u8* name = a4p_groupinfo_name(m)) std::memcpy(names[m], name, 32);
        list[m] = names[m];
    }
    fmoLockListOpen(side, mstSetup()->teamId[side & 1], members, am_get_own_index(), list);
}

// Sixty bytes: decisions from 8, two rows of eight lock bytes from 16 and, in versus, the sender's
// index at 56.
void buildLock() {
    u8 m[60];
    std::memcpy(m, buf(), 60);
    const u32 type = AMDT_PLAYERLOCK, size = 60;
    std::memcpy(m, &type, 4);
    std::memcpy(m + 4, &size, 4);
    for (int side = 0; side < 2; ++side) {
        if (!host() && side != own()) continue;
        std::memcpy(m + 8 + 4 * side, &gL.ok[side], 4);
        std::memcpy(m + 16 + 8 * side, fmoLockBytes(side), 8);
    }
    if (!coop()) {
        const s32 idx = am_get_own_index();
        std::memcpy(m + 56, &idx, 4);
    }
    put(0, m, 60);
}
}  // namespace

// Gives the own side's members their starting locks in three passes: first the players whose owner
// word matches a member, then the remaining marked players to members still without one, and last
// players from the first eleven positions. A byte of 0xFF means that the member has no lock yet.
void init_player_lock() {
    const int side = own();
    u8* lock = fmoLockBytes(side);
    const u8* block = adhocTeamBlocks();
    const u8* rec = adhocTeamRecPeer();
    std::memset(lock, 0xFF, 8);
    const int first = am_find_side_slot(side);
    if (first > 0) lock[first] = 0;
    bool taken[32] = {};
    const bool bothSides = !coop();
    for (int k = 0; k < 32; ++k) {
        const u8 e = rec[10 + k];
        // Squad order bytes index the 32 squad entries; a byte above is no entry.
        if (e > 31 || (e == 0 && !bothSides)) continue;
        // An owner word of 0 names no member's player.
        if (!headerWord(block, 128 + 4 * e) || !headerWord(block, 4 * e)) continue;
        for (int m = 0; m < 8; ++m)
            if (memberOnSide(m, side) && a4p_groupinfo_member_word(m) == headerWord(block, 4 * e)) {
                lock[m] = e;
                taken[e] = true;
            }
    }
    for (int k = 0; k < 32; ++k) {
        const u8 e = rec[10 + k];
        if (e > 31 || taken[e] || !headerWord(block, 128 + 4 * e)) continue;
        // Looks for the first member of this side without a lock; reaching 8 means that all have
        // one, so the pass ends.
        int m = 0;
        while (m < 8 && !(memberOnSide(m, side) && lock[m] == 0xFF)) ++m;
        if (m == 8) break;
        lock[m] = e;
        taken[e] = true;
    }
    for (int m = 0; m < 8; ++m) {
        if (!memberOnSide(m, side) || lock[m] != 0xFF) continue;
        // Goes down from position 10 to 0 and takes the first entry that no member holds, so two
        // members left over get, for example, the players at positions 10 and 9.
        for (int pos = 10; pos >= 0; --pos) {
            const u8 e = rec[10 + pos];
            bool held = false;
            for (int o = 0; o < 8; ++o) held = held || lock[o] == e;
            if (e <= 31 && !held) {
                lock[m] = e;
                break;
            }
        }
    }
}

void adhoc_player_lock_reset() { gL = {}; }
int adhoc_player_lock_step_no() { return gL.step; }
void adhoc_player_lock_term() {
    fmoLockListEnd();
    gL = {};
}

int adhoc_player_lock() {
    const int side = own();
    FmoLockList* list = fmoSideLockList(side);
    // View 2 shows a decided side, 0 the leader who may still change it, and 1 a member who
    // watches.
    if (gL.step >= 5 && gL.step <= 8) fmoLockViewRefresh(list, gL.ok[side] ? 2 : am_is_side_leader() ? 0 : 1);
    switch (gL.step) {
    case 0:
        gL = {};
        fmoLockListReset();
        // Starting locks are worked out just when this match option is on; otherwise the lock
        // bytes stay as fmoLockListReset leaves them.
        if (onlGetMatchOption2()) init_player_lock();
        openLockList(side);
        gL.inited = 1;
        if (gPlayerLockHook) gPlayerLockHook(0);
        if (!am_is_side_leader()) mod_adhoc_dialog(0x01FA0002, 0, nullptr);
        gL.step = 1;
        return 0;
    case 1:
        // The formation screen shows the players: their looks are built first.
        if (gPlayerLockLoadCheck ? !gPlayerLockLoadCheck() : !fileAllDone() || !mstAppearanceSetUpNow()) return 0;
        mstFormationScreenReset();
        openingBegin(gL.step, gL.start, kLockOpening);
        return 0;
    case 2:
    case 3:
    case 4: openingStep(gL.step, gL.start, kLockOpening); return 0;
    case 5:
        if (am_is_side_leader()) mod_adhoc_dialog_close();
        mod_adhoc_timer(60000);
        gL.step = 6;
        return 0;
    case 6: {
        if (!gL.ok[side]) {
            // The row is copied before the list step so that a change made in this frame can be
            // seen and sent.
            u8 before[8];
            std::memcpy(before, fmoLockBytes(side), 8);
            if (am_is_side_leader()) {
                gL.ok[side] = u32(fmoLockListStep(list));
                if (mod_adhoc_timer(mod_adhoc_timer_value()) == 1) mod_adhoc_timer_hold(), gL.ok[side] = 1;
            } else if (mod_adhoc_timer(mod_adhoc_timer_value()) == 1) {
                mod_adhoc_timer_hold();
            }
            if (std::memcmp(before, fmoLockBytes(side), 8) != 0) gL.send = 1;
            if (gL.ok[side]) {
                // In co-op there is no other side to answer, so its decision is set together with
                // the own one.
                if (coop()) gL.ok[other()] = 1;
                gL.send = 1;
                mod_adhoc_dialog(0x01FA0002, 0, nullptr);
            }
        } else {
            mod_adhoc_dialog_update();
        }
        if (gL.received) {
            gL.received = 0;
            // The list is refreshed just when the received row differs from the one shown.
            if (std::memcmp(fmoLockBytes(side), gL.receivedRow, 8) != 0) {
                std::memcpy(fmoLockBytes(side), gL.receivedRow, 8);
                fmoLockListRefresh(list);
            }
        }
        if (gL.send) {
            buildLock();
            if (host()) {
                // The round is started again with the newly built message; sendReady below then
                // drives it in the same frame.
                am_parent_send_begin();
                if (gL.ok[side]) am_info.adhocmatchingEnd = 1;
            } else {
                sendNow(AMDT_PLAYERLOCK);
            }
            gL.send = 0;
        }
        // The host's queue runs every frame, so a leader's locks (its own or
        // relayed) reach the members before the decision, not with it.
        const bool sent = sendReady(AMDT_PLAYERLOCK);
        if (gL.ok[side] && sent) gL.step = 7;
        return 0;
    }
    case 7: {
        mod_adhoc_dialog_update();
        if (host()) {
            if (gL.send) {
                buildLock();
                am_parent_send_begin();
                gL.send = 0;
            }
            if (!am_parent_sendto_all_child(AMDT_PLAYERLOCK)) return 0;
            // One decided side is enough in co-op. In versus the host waits for both and then
            // sends one last message with both decisions, which step 8 sees through to all clients
            // before the host leaves.
            if (coop() ? (gL.ok[0] || gL.ok[1]) : false) gL.step = 9;
            else if (!coop() && gL.ok[0] && gL.ok[1]) {
                buildLock();
                am_parent_send_begin();
                gL.step = 8;
            }
        } else if (coop() ? (gL.ok[0] || gL.ok[1]) : (gL.ok[0] && gL.ok[1])) {
            gL.step = 9;
        }
        // The limit is 240 s and counts from the opening barrier, so it includes the time spent
        // choosing.
        if (gL.step == 7 && adhocMsTime() - gL.start > 4 * kSetupWaitMs) am_set_error(0, 8, 1, nullptr, "adhoc_player_lock");
        return 0;
    }
    case 8:
        if (am_parent_sendto_all_child(AMDT_PLAYERLOCK) == 2) gL.step = 9;
        return 0;
    default: {
        mod_adhoc_dialog_close();
        mod_adhoc_timer(0);
        // The agreed locks are applied for all members on a side, so each console ends up with the
        // same player slots; a byte of 0xFF leaves the member's slot as it was.
        for (int s = 0; s < 2; ++s) {
            const u8* row = fmoLockBytes(s);
            for (int m = 0; m < 8; ++m)
                if (memberOnSide(m, s) && row[m] != 0xFF) {
                    cselUserSetSlot(m, row[m]);
                    if (MatchUser* u = mchUser(m)) u->chosenSlot = row[m];
                }
        }
        const u8* l = fmoLockBytes(0);
        const u8* r = fmoLockBytes(1);
        logf("adhoc: player locks %u %u %u %u / %u %u %u %u", l[0], l[1], l[2], l[3], r[0], r[1], r[2], r[3]);
        // This clears gL and ends the list, so it has to come after the lock rows have been read.
        adhoc_player_lock_term();
        return 2;
    }
    }
}

// Takes a lock message. Each lock byte must be 0xFF or a squad entry from 0 to 31, and this is
// checked for both rows before anything is stored.
void adhoc_playerlock_data(const u8* m, int size) {
    if (!gL.inited || size < 60) return;
    const int o = other();
    static const u8 zero[8] = {};
    for (int side = 0; side < 2; ++side)
        for (int k = 0; k < 8; ++k)
            if (m[16 + 8 * side + k] != 0xFF && m[16 + 8 * side + k] > 31)
                return (void)logf("adhoc: player lock message dropped: slot above 31");
    // A versus sender names itself; a member index off the group is no member's.
    if (!coop() && get32(m, 56) > 7) return (void)logf("adhoc: player lock message dropped: member index outside 0-7");
    // A row of eight zeros counts as not filled in and does not replace the other side's locks.
    if (std::memcmp(m + 16 + 8 * o, zero, 8) != 0) std::memcpy(fmoLockBytes(o), m + 16 + 8 * o, 8);
    if (host()) {
        // Once the host has a side's decision, a later message cannot take it back.
        if (!gL.ok[o]) gL.ok[o] = get32(m, 8 + 4 * o) != 0;
        gL.send = 1;
        return;
    }
    if (!am_is_side_leader()) {
        gL.ok[0] = get32(m, 8) != 0;
        gL.ok[1] = get32(m, 12) != 0;
        // A watcher's own row comes from its leader by way of the host and is handed to step 6
        // instead of being written here.
        std::memcpy(gL.receivedRow, m + 16 + 8 * own(), 8);
        gL.received = 1;
    } else {
        gL.ok[o] = get32(m, 8 + 4 * o) != 0;
    }
    if (coop() ? (gL.ok[0] || gL.ok[1]) : (gL.ok[0] && gL.ok[1])) am_info.adhocmatchingEnd = 1;
}
