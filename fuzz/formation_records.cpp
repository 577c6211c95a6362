// Fuzz target: formation records and line-up exchange records as mode code
// and peers hand them over. Byte 0 picks the side (bit 0) and the apply kind
// (bits 1-2); then a 364-byte formation record and a 380-byte exchange record
// (zero-padded when the input is short). The formation record is applied,
// the exchange record imported, the side read back out, its lines re-laid
// with players missing, its formation named, and the actors set up for a
// kick-off from what the side now holds.
#include "football/formations.h"
#include "football/lineups.h"
#include "football/match_team_data.h"
#include "match/kickoff_setup.h"
#include "match/match_actors.h"
#include "match/squad_management.h"
#include "support/fuzz_console.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = (fuzz::bootHeap(0x09400000, 0x09C00000), true);
    (void)ready;
    if (size < 1) return 0;
    const int side = data[0] & 1;
    const int kind = (data[0] >> 1) & 3;
    u8 record[kFormationRecordSize] = {}, exchange[kLineupExchangeSize] = {};
    const size_t n1 = size - 1 < sizeof record ? size - 1 : sizeof record;
    std::memcpy(record, data + 1, n1);
    if (size > 1 + sizeof record) {
        const size_t rest = size - 1 - sizeof record;
        std::memcpy(exchange, data + 1 + sizeof record, rest < sizeof exchange ? rest : sizeof exchange);
    }
    mtdLoadSideTactics(side, 68);
    mtdApplyFormationRecord(side, record, kind);
    mtdImportLineup(side, exchange);
    u8 out[kLineupExchangeSize];
    mtdExportLineup(side, out);
    const SideTacticsRecord* st = mtdSideTactics(side);
    char name[16];
    frmFormationName(name, sizeof name, st->curCodes);
    s32 present[32];
    for (u32 i = 0; i < 32; ++i) present[i] = (data[i % size] >> (i % 8)) & 1;
    u8 body[kFormationBodySize];
    std::memcpy(body, st->formations[st->curFormation < 3 ? st->curFormation : 0] + 1, sizeof body);
    frmRelayout(mtdSideTeam(side)->order, present, body);
    frmRebuildCoords(body, body);
    mchSetupActors();
    mchResetForKickoff();
    return 0;
}
