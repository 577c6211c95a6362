// Fuzz target: the network session records as files and peers give them:
// a loaded profile or versus block, exchange records received after a match
// (also as the exchange channel's packets from the group's consoles), and the
// extra-stage bank a host sends, each followed by the work that reads them
// (counting, streaks, best lists, versus updates, the ladder).
#include "console/kernel.h"
#include "console/memory.h"
#include "console/netadhoc/netadhoc.h"
#include "net/adhoc_group.h"
#include "net/adhoc_msg.h"
#include "net/session_bytes.h"
#include "net/session_data.h"
#include "net/session_exchange.h"
#include "net/session_points.h"
#include "net/session_records.h"
#include "overlays/netlib/netlib_exchange.h"
#include "screens/setup/side_select.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = [] {
        mem::init();
        mem::reset();
        kernel::boot();
        return true;
    }();
    (void)ready;
    if (size < 2 || size > 16384) return 0;
    const u8 mode = data[0] % 5;
    std::vector<u8> in(data + 1, data + size);   // exact size, so overruns show
    sessDataReset();
    sessInitProfile(nullptr);
    sessBeginVersus();
    sessClearParticipants();
    switch (mode) {
    case 0: {
        std::vector<u8> p(kSessProfileSize, 0);
        std::memcpy(p.data(), in.data(), std::min<size_t>(in.size(), p.size()));
        sessProfileLoad(p.data());
        // The party members' points table as a file's tail gives it.
        std::vector<u8> t(kSessMemberPointsSize, 0);
        if (in.size() > kSessProfileSize) std::memcpy(t.data(), in.data() + kSessProfileSize, std::min<size_t>(in.size() - kSessProfileSize, t.size()));
        sessMemberPointsLoad(t.data());
        sessMemberPoints(t.data() + 4);
        sessMemberPointsSet(t.data() + 10, s32(in[0]));
        for (size_t i = kSessProfileSize; i + 4 <= in.size(); i += 4) {
            u8* r = sessGetResult();
            std::memcpy(r, in.data() + i, 4);
            sessCountProfile();
            std::vector<u8> x(kSessExchangeSize, in[i]);
            sessUpdateStreaks(x.data());
            sessUpdateBest(x.data());
        }
        break;
    }
    case 1: {
        std::vector<u8> v(kSessVersusSize, 0);
        std::memcpy(v.data(), in.data(), std::min<size_t>(in.size(), v.size()));
        sessVersusLoad(v.data());
        for (u32 n = 0; n < kSessVersusMax; ++n) {
            sessCountResult(n, sessGetResult());
            sessVersusAddPoints(n, 10000);
        }
        sessVersusRemove(in.size() % 25);
        sessVersusCountWithBlock();
        break;
    }
    case 2: {
        // Participants and own side from the first bytes, then records of 236 bytes.
        const u32 count = in[0] % (kSessParticipantsMax + 1);
        for (u32 n = 0; n < count && 1 + 6 * (n + 1) <= in.size(); ++n)
            sessSetParticipant(n, in.data() + 1 + 6 * n, u32(n + 100), u8(n & 1));
        sessSetParticipantCount(count);
        sessSetOwnSide(in[0] >> 2 & 1, in[0] >> 3 & 1);
        for (size_t at = 32; at + kSessExchangeSize <= in.size(); at += kSessExchangeSize) {
            std::vector<u8> rec(in.begin() + long(at), in.begin() + long(at + kSessExchangeSize));
            sessReceiveExchange(rec.data());
            sessBuildExchange();
        }
        sessBuildKnownIds();
        sessMarkKnownIds();
        lpdSetRows(in[0] % 5);
        lpdCountUpAll();
        break;
    }
    case 3: {
        // A group of two to four consoles, this one the host or a member;
        // then packets of any size from any console.
        const int members = 2 + in[0] % 3, own = 1 + (in[0] >> 2) % members;
        netadhoc::configure(own);
        nloExchangeSetSendHook([](const u8*, const u8*, int size) { return size; });
        u8* g = a4p_groupinfo_get();
        std::memset(g, 0, kGroupInfoSize);
        g[0] = u8(members - 1);
        for (int slot = 0; slot < members; ++slot) {
            netadhoc::macOf(slot + 1, slot == 0 ? g + kGiHostMac : g + kGiChildMacs + 6 * (slot - 1));
            sbWr32(g + kGiBlocks + 48 * slot, u32(0x100 + slot));
            cselSetSide(slot, slot == 0 ? -1 : 1);
        }
        am_role = own == 1 ? 1 : 2;
        am_child_index = own - 2;
        sbWr32(sessProfilePtr() + kSpId, u32(0x100 + own - 1));
        sexBegin();
        for (size_t at = 1; at + 2 <= in.size();) {
            const int from = 1 + in[at] % 5;
            const size_t len = std::min<size_t>(in[at + 1] % 2 ? kSexPacketSize : in[at + 1], in.size() - at - 2);
            std::vector<u8> packet(in.begin() + long(at + 2), in.begin() + long(at + 2 + len));
            u8 mac[6];
            netadhoc::macOf(from, mac);
            sexTake(mac, packet.data(), int(packet.size()));
            at += 2 + len;
        }
        sexStep();
        sessBuildKnownIds();
        lpdSetRows(1);
        sexEnd();
        // The same packets as answers to the party's next match.
        sexAskOpen();
        sexAskAnswer(in[0] >> 4 & 1);
        for (size_t at = 1; at + 7 <= in.size(); at += 7) {
            u8 mac[6];
            netadhoc::macOf(1 + in[at] % 5, mac);
            sexAskTake(mac, in.data() + at + 1, 6);
        }
        sexAskStep();
        sexAskClose();
        nloExchangeSetSendHook(nullptr);
        netadhoc::configure(0);
        break;
    }
    default: {
        std::vector<u8> bank(in.begin(), in.begin() + long(std::min<size_t>(in.size(), kSessExtraBankSize)));
        sessExtraBankLoad(bank.data(), u32(bank.size()));
        // The ladder position comes from the rest, as a peer's session record could set it.
        u8* d = sessDataPtr();
        if (in.size() >= kSessExtraBankSize + 16) {
            const u8* t = in.data() + kSessExtraBankSize;
            std::memcpy(d + kSdCourse, t, 12);
            d[kSdMainStage] = t[12];
            d[kSdExtraStage] = t[13];
            d[kSdExtraRunning] = t[14];
            d[kSdMembers] = t[15];
        }
        sessSetLastScore(in[0], 0, 0, 0);
        sessLadderRecordMatch();
        sessHighlightNew(0);
        sessHighlightRange(0, in[0]);
        sessCurrentStageTeamCount();
        sessCurrentStageOpponent();
        sessStageKindSourceSet();
        break;
    }
    }
    return 0;
}
