#include "net/session_exchange.h"

#include "console/log.h"
#include "net/adhoc_dialog.h"
#include "net/adhoc_game.h"
#include "net/adhoc_group.h"
#include "net/adhoc_match.h"
#include "net/adhoc_msg.h"
#include "net/adhoc_wrap.h"
#include "net/party_result.h"
#include "net/session_bytes.h"
#include "net/session_records.h"
#include "overlays/netlib/netlib_exchange.h"
#include "runtime/game_work.h"
#include "screens/setup/side_select.h"
#include "screens/setup/net_shared.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// The channel's socket sits beside the match traffic's.
constexpr u16 kPortOffset = 17;
constexpr u8 kMagic0 = 'X', kMagic1 = 'R', kKindRecord = 1, kKindDone = 2, kKindResults = 3;
constexpr u8 kKindAnswer = 4, kKindDecision = 5, kKindSeen = 6, kKindComing = 7, kKindHere = 8;
constexpr u32 kResultsPacketSize = 4 + kPartyResultsSize;
constexpr u32 kResendMs = 200;
// The host goes on handing the records round this many times after the last
// came in, for members whose copy was lost and whose word that they have all
// never came.
constexpr int kRoundsAfterAll = 3;
constexpr int kDoneCopies = 3;

struct Member {
    u8 mac[6];
    u32 id;
    bool done;       // host: the member said it has every record
    bool listener;   // host: a member with no match in the round, handed only the results
    int part;        // its participant index, -1 a listener
};

struct State {
    bool active = false, host = false, echoed = false;
    // A member waiting out a round without a match: it listens for the
    // results the host hands round.
    bool listen = false;
    u8 ownMac[6] = {}, hostMac[6] = {};
    Member members[kSessParticipantsMax] = {};
    int count = 0, participants = 0;
    u32 beganMs = 0, lastSendMs = 0, heardMs = 0;
    int roundsAfterAll = 0, sendsThisRound = 0;
    u32 code = 0;
};
State gS;

// Every datagram waiting on the channel, to `take`.
void drain(int (*take)(const u8* mac, const u8* packet, int size)) {
    u8 buf[512], mac[6];
    for (int n = 0; n < 64; ++n) {
        const int size = nloExchangeRecv(mac, buf, sizeof buf);
        if (size < 0) break;
        take(mac, buf, size);
    }
}

const char* macText(const u8* m) {
    static char b[18];
    std::snprintf(b, sizeof b, "%02x:%02x:%02x:%02x:%02x:%02x", m[0], m[1], m[2], m[3], m[4], m[5]);
    return b;
}

int memberOf(const u8* mac) {
    for (int n = 0; n < gS.count; ++n)
        if (std::memcmp(gS.members[n].mac, mac, 6) == 0) return n;
    return -1;
}

void sendPacket(const u8* mac, u8 kind, const u8* record) {
    u8 p[kSexPacketSize] = {kMagic0, kMagic1, kind, 0};
    if (record) std::memcpy(p + 4, record, kSessExchangeSize);
    nloExchangeSend(mac, p, record ? int(kSexPacketSize) : int(kSexDoneSize));
}

// The pair results this console knows, when there are any to carry.
void sendResults(const u8* mac) {
    u8 p[kResultsPacketSize] = {kMagic0, kMagic1, kKindResults, 0};
    if (partyResultsPack(p + 4, int(kPartyResultsSize)) > 0) nloExchangeSend(mac, p, int(kResultsPacketSize));
}

// The shared network table lists the own id and the participants', as the
// library leaves it after a match; the points rows are drawn from it.
void noteKnownIds() {
    u8* t = mstNetShared();
    if (!t) return;
    std::memset(t, 0, 256);
    sbWr32(t, sbRd32(sessProfilePtr() + kSpId));
    for (int n = 0; n < gS.count && n < 31; ++n) sbWr32(t + 4 * (n + 1), gS.members[n].id);
}

bool dropped(const u8* mac, int size, const char* why) {
    logf("records: dropped a %d-byte packet from %s: %s", size, macText(mac), why);
    return false;
}

bool takeRecord(const u8* from, const u8* rec, int size) {
    const u8* owner = rec + kSxMac;
    if (sbRd32(rec + kSxId) == 0) return dropped(from, size, "no profile id");
    // The pair list is read up to its count: more than it holds is no record.
    if (rec[kSxPairCount] > 3) return dropped(from, size, "pair count above 3");
    const bool own = std::memcmp(owner, gS.ownMac, 6) == 0;
    if (gS.host) {
        // Members send only their own record.
        if (memberOf(from) < 0 || std::memcmp(owner, from, 6) != 0) return dropped(from, size, "not a member's own record");
    } else {
        // Records come only from the host, its own or handed on from a member.
        if (std::memcmp(from, gS.hostMac, 6) != 0) return dropped(from, size, "not from the host");
        if (own) {
            gS.echoed = true;
            return true;
        }
        if (memberOf(owner) < 0) return dropped(from, size, "not a participant's record");
    }
    if (own) return dropped(from, size, "the own record");
    const int before = sessAllReceived();
    sessReceiveExchange(rec);
    if (!before && sessAllReceived()) logf("records: every record is in after %u ms", adhocMsTime() - gS.beganMs);
    return true;
}

bool allIn() { return sessAllReceived() == 1; }

bool finished() {
    if (!allIn() || !partyResultsComplete()) return false;
    if (!gS.host) return gS.echoed || gS.listen;
    bool everyDone = true;
    for (int n = 0; n < gS.count; ++n) everyDone = everyDone && gS.members[n].done;
    return everyDone || gS.roundsAfterAll >= kRoundsAfterAll;
}

// As the exchange ends, the points owed that the own record carried to a
// participant not known to hold it wait for the next one. The host knows a
// member holds it by the member's word that it has every record; a member
// knows the host holds it when the host hands it back, and takes another
// member whose record came through the host to have its own the same way.
void keepUnsent() {
    u32 held = gS.host ? 0 : sessReceivedMask();
    for (int n = 0; n < gS.count; ++n) {
        const Member& m = gS.members[n];
        if (m.part < 0) continue;
        const bool isHost = std::memcmp(m.mac, gS.hostMac, 6) == 0;
        const u32 bit = 1u << m.part;
        if (gS.host) held |= m.done ? bit : 0;
        else if (isHost) held = gS.echoed ? held | bit : held & ~bit;
    }
    if (const u32 kept = sessKeepUnsentPoints(held)) logf("records: %u points owed kept for the next exchange", kept);
}

void close(const char* how) {
    logf("records: exchange %s; %u points received", how, sessPointsReceived());
    keepUnsent();
    noteKnownIds();
    nloExchangeOpen(0);
    gS.active = false;
}

// A member of the group besides this console: a participant whose record
// is exchanged, or on the host a listener.
void addMember(const u8* g, int slot, bool listener) {
    if (gS.count >= int(kSessParticipantsMax)) return;
    const u8* mac = slot == 0 ? g + kGiHostMac : g + kGiChildMacs + 6 * (slot - 1);
    Member& m = gS.members[gS.count++];
    std::memcpy(m.mac, mac, 6);
    m.id = sbRd32(g + kGiBlocks + 48 * slot);
    m.listener = listener;
    m.part = -1;
    if (listener) return;
    m.part = gS.participants;
    sessSetParticipant(u32(gS.participants), mac, m.id, cselSide(slot) == -1 ? 0 : 1);
    char nick[32] = {};
    std::memcpy(nick, g + kGiNames + 32 * slot, sizeof nick - 1);
    sessSetParticipantName(u32(gS.participants), nick);
    sessSetParticipantCount(u32(++gS.participants));
}

int begin(bool wait) {
    sexEnd();
    sexComingEnd();
    const u8* g = a4p_groupinfo_get();
    if (!g || (am_role != 1 && am_role != 2)) return 0;
    // The knockout gives the host a match or one to watch in every round:
    // it is always there to hand the round's records and results on.
    if (wait && (am_role != 2 || !partyWaitsOutRound())) return 0;
    gS = State{};
    gS.host = am_role == 1;
    gS.listen = wait;
    pspcOwnMac(gS.ownMac);
    std::memcpy(gS.hostMac, g + kGiHostMac, 6);
    const int own = am_get_own_index();
    const int slots = std::min(adhocMatchingGetClientNum() + 1, 8);
    // A split party's round: the members that played or watched its matches
    // exchange their records; the host hands the others the results.
    const u32 round = partyRoundMembers();
    sessClearParticipants();
    for (int slot = 0; slot < slots && !gS.listen; ++slot)
        if (slot != own && round >> slot & 1) addMember(g, slot, false);
    for (int slot = 0; slot < slots && gS.host; ++slot)
        if (slot != own && !(round >> slot & 1)) addMember(g, slot, true);
    const u8 side = am_own_side_left() ? 0 : 1;
    sessPrepareProfile();
    sessBuildResult(side);
    // The own side and member id: 1 is the host, the one that hands records on.
    sessSetOwnSide(side, u8(gS.host ? 1 : 2 + own));
    sessClearReceived();
    // A party's result is in the profile already: the records received do not count it again.
    if (gwbGameMode() == GAME_MODE_PARTY) sessSetReceived(1);
    sessClearBuilt();
    sessBuildExchange();
    const int socket = nloExchangeOpen(u16(adhocMatchingPort() + kPortOffset));
    if (socket <= 0) {
        logf("records: no exchange socket (%d): the records stay as they are", socket);
        return 0;
    }
    gS.active = true;
    gS.beganMs = adhocMsTime();
    gS.lastSendMs = gS.beganMs - kResendMs;
    const int listeners = gS.count - gS.participants;
    if (gS.listen)
        logf("records: waiting out the round for its results from the host");
    else
        logf("records: exchange as %s with %d other%s%s, own id 0x%08x", gS.host ? "host" : "member",
             gS.participants, gS.participants == 1 ? "" : "s",
             listeners ? (" and " + std::to_string(listeners) + " without a match").c_str() : "", sbRd32(sessProfilePtr() + kSpId));
    return 1;
}

}  // namespace

int sexBegin() { return begin(false); }
int sexBeginWait() { return begin(true); }

int sexActive() { return gS.active ? 1 : 0; }
u32 sexLastCode() { return gS.code; }

namespace {
int takeOne(const u8* mac, const u8* p, int size) {
    if (size < int(kSexDoneSize) || p[0] != kMagic0 || p[1] != kMagic1 || p[3] != 0)
        return dropped(mac, size, "not an exchange packet");
    if (p[2] == kKindDone) {
        if (size != int(kSexDoneSize)) return dropped(mac, size, "a done word of the wrong size");
        const int n = memberOf(mac);
        if (!gS.host || n < 0) return dropped(mac, size, "a done word not from a member");
        gS.members[n].done = true;
        return 1;
    }
    if (p[2] == kKindResults) {
        if (size != int(kResultsPacketSize)) return dropped(mac, size, "results of the wrong size");
        if (gS.host ? memberOf(mac) < 0 : std::memcmp(mac, gS.hostMac, 6) != 0)
            return dropped(mac, size, "results not from the group");
        return partyResultsTake(p + 4, size - 4);
    }
    // A party's answers to its next match, from a console ahead of this one: it sends them again.
    if (p[2] >= kKindAnswer && p[2] <= kKindHere) return 0;
    if (p[2] != kKindRecord) return dropped(mac, size, "unknown kind");
    if (size != int(kSexPacketSize)) return dropped(mac, size, "a record of the wrong size");
    return takeRecord(mac, p + 4, size) ? 1 : 0;
}
}  // namespace

int sexTake(const u8* mac, const u8* p, int size) {
    if (!gS.active || !mac || !p) return 0;
    const int r = takeOne(mac, p, size);
    if (r && !gS.heardMs) gS.heardMs = adhocMsTime();
    return r;
}

int sexStep() {
    if (!gS.active) return 1;
    drain(sexTake);
    const u32 now = adhocMsTime();
    // A link lost in the match leaves nobody to swap records with.
    if (adhMatchLinkLost() && !gS.listen && !finished()) {
        close("ended: the link is lost");
        return 1;
    }
    if (finished()) {
        if (!gS.host)
            for (int k = 0; k < kDoneCopies; ++k) sendPacket(gS.hostMac, kKindDone, nullptr);
        close("done");
        return 1;
    }
    // A round waited out runs its own length before the exchange's limit.
    const u32 limit = gS.listen && !gS.heardMs ? kSexRoundWaitMs : kSexWaitLimitMs;
    if (now - (gS.listen && gS.heardMs ? gS.heardMs : gS.beganMs) >= limit) {
        gS.code = kSexTimeoutCode;
        char how[96];
        std::snprintf(how, sizeof how, "ended at the %u ms limit, code %u%s", limit, kSexTimeoutCode,
                      allIn() && partyResultsComplete() ? "" : "; records missing");
        close(how);
        return 1;
    }
    if (now - gS.lastSendMs < kResendMs) return 0;
    gS.lastSendMs = now;
    // The host hands round one record a send, its own among them; a member
    // sends its own until the host hands it back.
    const u8* rec = sessBuildExchange();
    if (gS.host) {
        for (int n = 0; n < gS.count; ++n) {
            const Member& m = gS.members[n];
            if (m.done) continue;
            if (!m.listener) sendPacket(m.mac, kKindRecord, rec);
            sendResults(m.mac);
        }
        if (allIn() && partyResultsComplete() && ++gS.sendsThisRound > gS.participants) gS.sendsThisRound = 0, ++gS.roundsAfterAll;
    } else if (gS.listen) {
        return 0;
    } else {
        if (!gS.echoed) sendPacket(gS.hostMac, kKindRecord, rec);
        // The host gathers the pairs' results and hands them round.
        sendResults(gS.hostMac);
    }
    return 0;
}

void sexEnd() {
    if (gS.active) {
        keepUnsent();
        nloExchangeOpen(0);
    }
    gS.active = false;
}

// The answers to the party's "Play the next match?" on the same channel.
namespace {

constexpr int kAskMembers = 8;
// The question gives up after 30 s; the host waits for the slowest member
// beyond that, a member that said No only briefly for the host's word.
constexpr u32 kAskNoWaitMs = 5000, kAskSeenWaitMs = 10000;
constexpr u32 kComingEveryMs = 1000;

struct Ask {
    bool open = false, host = false;
    int own = 0, members = 0;
    int answer[kAskMembers] = {-1, -1, -1, -1, -1, -1, -1, -1};   // by member: -1 none yet, 0 No, 1 Yes
    bool seen[kAskMembers] = {};    // host: the member has the decision
    bool here[kAskMembers] = {};    // host: the member is at the question
    u32 heardMs[kAskMembers] = {};  // the last packet from the member (a member: from the host), 0 none
    int decision = -1;              // 1 go on, 0 the party ends
    int leaver = -1;
    // When every member was at the question (a member: when the host said
    // so), 0 not yet: the answers' limit counts from then.
    u32 allHereMs = 0;
    u32 openedMs = 0, answeredMs = 0, decidedMs = 0, lastSendMs = 0;
    u32 code = 0;
};
Ask gA;

// A console between its exchange and its question (the points display)
// tells the others it is on its way.
struct Coming {
    bool open = false;
    u32 lastSendMs = 0;
};
Coming gC;

const u8* askMac(int m) { return m == 0 ? a4p_groupinfo_host_mac() : a4p_groupinfo_child_mac(m - 1); }

void askSend(int m, u8 kind, int value) {
    const u8 p[6] = {kMagic0, kMagic1, kind, 0, u8(value), u8(gA.leaver < 0 ? 255 : gA.leaver)};
    nloExchangeSend(askMac(m), p, int(sizeof p));
}

void askDecide(int decision, int leaver) {
    if (gA.decision >= 0) return;
    gA.decision = decision;
    gA.leaver = leaver;
    gA.decidedMs = adhocMsTime();
    gA.lastSendMs = gA.decidedMs - kResendMs;
    if (decision) logf("party: every member goes on to the next match");
}

void allHere(u32 now) {
    if (gA.allHereMs) return;
    gA.allHereMs = now ? now : 1;
    logf("party: every member is at the question after %u ms", now - gA.openedMs);
}

// The member that has gone silent longest before reaching the question (the
// host; a member asks only about the host), -1 none.
int silentMember(u32 now, u32* silentMs) {
    int worst = -1;
    *silentMs = 0;
    for (int m = gA.host ? 1 : 0; m < (gA.host ? gA.members : 1); ++m) {
        if (gA.host && gA.here[m]) continue;
        const u32 since = now - (gA.heardMs[m] ? gA.heardMs[m] : gA.openedMs);
        if (worst < 0 || since > *silentMs) worst = m, *silentMs = since;
    }
    return worst;
}

// The wait for the answers ran out: 1, with the code set.
bool askTimedOut(u32 now) {
    const bool saidNo = gA.answer[gA.own] == 0 && !gA.host;
    if (saidNo) {
        if (now - gA.answeredMs < kAskNoWaitMs) return false;
        logf("party: no word from every member within %u ms, code %u: the party ends", kAskNoWaitMs, kSexTimeoutCode);
        return true;
    }
    if (gA.allHereMs) {
        if (now - gA.allHereMs < kSexAskWaitMs) return false;
        logf("party: no word from every member within %u ms, code %u: the party ends", kSexAskWaitMs, kSexTimeoutCode);
        return true;
    }
    // Until every member is at the question, one still on its way keeps the
    // wait going as long as it is heard from.
    u32 silent = 0;
    const int m = silentMember(now, &silent);
    if (m < 0 || silent < kSexAskWaitMs) return false;
    logf("party: member %d not heard from within %u ms on its way to the question", m, kSexAskWaitMs);
    logf("party: no word from every member within %u ms, code %u: the party ends", kSexAskWaitMs, kSexTimeoutCode);
    return true;
}

}  // namespace

int sexAskOpen() {
    sexEnd();
    sexAskClose();
    sexComingEnd();
    gA = Ask{};
    if (am_role != 1 && am_role != 2) return 0;
    gA.host = am_role == 1;
    gA.own = am_get_own_index();
    gA.members = std::min(adhocMatchingGetClientNum() + 1, kAskMembers);
    if (nloExchangeOpen(u16(adhocMatchingPort() + kPortOffset)) <= 0) return 0;
    gA.open = true;
    gA.openedMs = adhocMsTime();
    gA.lastSendMs = gA.openedMs - kResendMs;
    gA.here[gA.own] = true;
    return 1;
}

void sexAskAnswer(int yes) {
    if (gA.answer[gA.own] >= 0) return;
    gA.answer[gA.own] = yes ? 1 : 0;
    gA.answeredMs = adhocMsTime();
    gA.lastSendMs = gA.answeredMs - kResendMs;
    if (gA.host && !yes) askDecide(0, gA.own);
}

int sexAskStep() {
    // Without the channel the console goes by its own answer.
    const int mine = gA.answer[gA.own];
    if (!gA.open) return mine < 0 ? 0 : mine ? 1 : 2;
    drain(sexAskTake);
    const u32 now = adhocMsTime();
    const bool answered = mine >= 0;
    if (gA.host && !gA.allHereMs) {
        bool all = true;
        for (int m = 1; m < gA.members; ++m) all = all && gA.here[m];
        if (all) allHere(now);
    }
    if (gA.host && gA.decision < 0 && answered) {
        bool all = true;
        for (int m = 1; m < gA.members; ++m) all = all && gA.answer[m] == 1;
        if (all) askDecide(1, -1);
    }
    if (gA.decision < 0) {
        if (!askTimedOut(now)) {
            if (now - gA.lastSendMs >= kResendMs) {
                gA.lastSendMs = now;
                // A member says it is here, then its answer; the host tells
                // each member whether every member is here.
                if (!gA.host) askSend(0, answered ? kKindAnswer : kKindHere, answered ? mine : 0);
                for (int m = 1; gA.host && m < gA.members; ++m) askSend(m, kKindHere, gA.allHereMs ? 1 : 0);
            }
            return 0;
        }
        gA.code = kSexTimeoutCode;
        askDecide(0, -1);
    }
    if (!gA.host) return gA.decision == 0 ? 2 : answered ? 1 : 0;
    // The end goes out at once, a few copies to every member: the host does
    // not wait on members that may be gone.
    if (gA.decision == 0) {
        for (int k = 0; k < kDoneCopies; ++k)
            for (int m = 1; m < gA.members; ++m) askSend(m, kKindDecision, 0);
        return 2;
    }
    // Going on waits until every member has the decision.
    bool all = true;
    for (int m = 1; m < gA.members; ++m) all = all && gA.seen[m];
    if (all || now - gA.decidedMs >= kAskSeenWaitMs) return 1;
    if (now - gA.lastSendMs >= kResendMs) {
        gA.lastSendMs = now;
        for (int m = 1; m < gA.members; ++m)
            if (!gA.seen[m]) askSend(m, kKindDecision, 1);
    }
    return 0;
}

int sexAskTake(const u8* mac, const u8* p, int size) {
    if (!gA.open || !mac || !p || size < int(kSexDoneSize) || p[0] != kMagic0 || p[1] != kMagic1 || p[3] != 0) return 0;
    int m = 0;
    while (m < gA.members && std::memcmp(askMac(m), mac, 6) != 0) ++m;
    if (m == gA.members || m == gA.own || (!gA.host && m != 0)) return 0;
    // Anything on the channel from the group (records and results from one
    // still in its exchange too) shows the sender is still there.
    gA.heardMs[m] = adhocMsTime();
    if (size != 6) return 0;
    if (gA.host && p[2] == kKindAnswer && p[4] <= 1) {
        gA.here[m] = true;
        if (gA.answer[m] >= 0) return 1;
        gA.answer[m] = p[4];
        if (p[4] == 0) {
            logf("party: member %d said no: the party ends", m);
            askDecide(0, m);
        }
    } else if (gA.host && p[2] == kKindHere && p[4] == 0) {
        gA.here[m] = true;
    } else if (gA.host && p[2] == kKindSeen) {
        gA.seen[m] = true;
    } else if (p[2] == kKindComing && p[4] == 0) {
        // on its way: heard, nothing more
    } else if (!gA.host && p[2] == kKindHere && p[4] <= 1) {
        if (p[4] == 1) allHere(gA.heardMs[m]);
    } else if (!gA.host && p[2] == kKindDecision && p[4] <= 1) {
        if (gA.decision < 0 && p[4] == 0) logf("party: the host ends the party (member %d)", p[5] == 255 ? -1 : int(p[5]));
        askDecide(p[4], p[5] == 255 ? -1 : p[5]);
        askSend(0, kKindSeen, 1);
    } else {
        return 0;
    }
    return 1;
}

int sexAskLeaver() { return gA.leaver; }
u32 sexAskCode() { return gA.code; }

void sexAskClose() {
    if (gA.open) nloExchangeOpen(0);
    gA.open = false;
}

void sexComingStep() {
    if (gA.open || gS.active || (am_role != 1 && am_role != 2)) return;
    const u32 now = adhocMsTime();
    if (!gC.open) {
        if (nloExchangeOpen(u16(adhocMatchingPort() + kPortOffset)) <= 0) return;
        gC = Coming{true, now - kComingEveryMs};
    }
    // What others send meanwhile is for their question or exchange: they send it again.
    u8 buf[512], mac[6];
    for (int n = 0; n < 64 && nloExchangeRecv(mac, buf, sizeof buf) >= 0; ++n) {
    }
    if (now - gC.lastSendMs < kComingEveryMs) return;
    gC.lastSendMs = now;
    const u8 p[6] = {kMagic0, kMagic1, kKindComing, 0, 0, 255};
    if (am_role == 2) {
        nloExchangeSend(a4p_groupinfo_host_mac(), p, int(sizeof p));
        return;
    }
    for (int m = 1; m < std::min(adhocMatchingGetClientNum() + 1, kAskMembers); ++m) nloExchangeSend(askMac(m), p, int(sizeof p));
}

void sexComingEnd() {
    if (gC.open && !gA.open && !gS.active) nloExchangeOpen(0);
    gC.open = false;
}
