// The boot data set: the database image from the card's save or the disc, the
// buffers of the slots mode code owns, the language overlay and the
// per-language tables.
#include "overlays/defaultdataset/defaultdataset.h"

#include "console/io.h"
#include "console/log.h"
#include "console/memory.h"
#include "console/utility_savedata.h"
#include "football/database.h"
#include "football/kits.h"
#include "football/save_files.h"
#include "overlays/common/standin.h"
#include "overlays/database/database_lang.h"
#include "runtime/heap.h"
#include "runtime/overlay.h"

#include <cstring>

namespace {

enum : u32 {
    STEP_CARD = 0,
    STEP_DISC,
    STEP_DISC_WAIT,
    STEP_INSTALL,
    STEP_OVERLAY,
    STEP_OVERLAY_WAIT,
    STEP_LANG_LOAD,
    STEP_LANG_WAIT,
    STEP_DONE,
};

struct DdsState {
    u32 step;
    u32 image;       // console address of the image block
    u32 imageSize;
    u32 loaded[2];   // the disc load's result: data, size
};

// Where every language data sub-block goes: a registered per-language table,
// one of the database's own tables, or nowhere. Sub-block 0 (a second copy of
// every base player) and the match set-up's file 1 are not loaded here.
enum : u8 { TO_NONE = 0, TO_LANG_TABLE, TO_TEAM_TABLE, TO_KIT_SETS, TO_KIT_COLOURS };
struct SubBlockTarget {
    u8 sub;
    u8 kind;
    u8 index;   // LangTable entry or per-team table 0-5
};
constexpr SubBlockTarget kMap[] = {
    {1, TO_LANG_TABLE, LT_NATIONAL_SQUADS_ALT}, {2, TO_LANG_TABLE, LT_CLUB_SQUADS_ALT},
    {3, TO_LANG_TABLE, LT_NATIONAL_SHIRTS_ALT}, {4, TO_LANG_TABLE, LT_CLUB_SHIRTS_ALT},
    {5, TO_LANG_TABLE, LT_EDITED_PLAYERS},      {6, TO_LANG_TABLE, LT_EXTRA_PLAYERS},
    {18, TO_LANG_TABLE, LT_FORMATIONS_202},     {19, TO_LANG_TABLE, LT_FORMATIONS_242},
    {20, TO_LANG_TABLE, LT_KITS_202},           {21, TO_LANG_TABLE, LT_SHIRTS_242},
    {22, TO_LANG_TABLE, LT_SQUADS_242},         {23, TO_LANG_TABLE, LT_STADIUM_NAMES},
    {24, TO_LANG_TABLE, LT_KITS_NATIONAL},      {25, TO_LANG_TABLE, LT_KITS_CLUB},
    {27, TO_LANG_TABLE, LT_KITS_311},           {28, TO_KIT_COLOURS, 0},
    {29, TO_LANG_TABLE, LT_KITS_280},           {30, TO_KIT_SETS, 0},
    {31, TO_LANG_TABLE, LT_KITS_331},           {32, TO_LANG_TABLE, LT_KITS_242},
    {33, TO_LANG_TABLE, LT_COLOUR_BLOCKS},      {34, TO_TEAM_TABLE, 3},
    {35, TO_TEAM_TABLE, 0},                     {36, TO_TEAM_TABLE, 1},
    {37, TO_TEAM_TABLE, 4},                     {38, TO_TEAM_TABLE, 5},
    {39, TO_TEAM_TABLE, 2},
};

constexpr s32 kImageHeap = 2;

// Buffers of the slots the image does not hold: the saved copies, the user
// team blocks and the block kept beside the database.
constexpr u8 kOwnSlots[] = {DB_SLOT_USER_DATA_SAVED, DB_SLOT_USER_TEAM_A, DB_SLOT_USER_TEAM_B, DB_SLOT_GAME_OPTIONS_SAVED,
                            DB_SLOT_BLOCK21};

const StandInFn* fns();
DdsState* live(const char* entry) { return stiState<DdsState>(kDdsArea, fns(), entry); }

void onImage(const FileLoadResult* r) {
    u32* out = mem::ptr<u32>(rdU32(r->callerData));
    if (!mem::contains(out, 8)) return;
    out[0] = r->data;
    out[1] = r->size;
}

// The card's saved image, when there is a whole one: the newest generation
// of the database and profile set, its check trailer stripped (a plain image
// of the exact size only when its fields are in range).
u8* readCardImage() {
    if (!saveDlgExists(kSaveFolder, kSaveDatabaseName)) return nullptr;
    u8* image = static_cast<u8*>(memAlloc(kImageHeap, kDbFileSize));
    if (!image) return nullptr;
    const SavSet set = savReadSet(image, nullptr, true);
    if (set.dbSize < 0 || !dbImageSizeOk(u32(set.dbSize), "the memory card")) {
        logf("database: the memory card's image is not used; it stays on the card");
        memFree(image);
        return nullptr;
    }
    return image;
}

u8* targetOf(const SubBlockTarget& t, u32* capacity) {
    switch (t.kind) {
    case TO_LANG_TABLE:
        *capacity = dbLangTableSize(t.index);
        return dbLangTable(t.index);
    case TO_TEAM_TABLE: {
        static u8* (*const kTables[6])() = {dbTeamHomeStadiumTable, dbTeamKitStyleTable, dbTeamClimateTable,
                                            dbTeamEmblemColourTable, dbTeamTableA, dbTeamTableB};
        *capacity = t.index == 3 || t.index >= 4 ? kTeamCount * 4 : kTeamCount;
        return kTables[t.index]();
    }
    case TO_KIT_SETS: *capacity = 2 * kClubKitSetSize; return tkitInMemoryKitSets();
    case TO_KIT_COLOURS: *capacity = 2 * 4 * kKitColourRecordSize; return tkitInMemoryColourRecords();
    default: *capacity = 0; return nullptr;
    }
}

}  // namespace

void ddsSetLanguageDestinations(u32 file) {
    for (const SubBlockTarget& t : kMap) {
        if (t.sub < dbLangFirstSubBlock(file) || t.sub >= dbLangFirstSubBlock(file + 1)) continue;
        u32 capacity = 0;
        if (u8* p = targetOf(t, &capacity)) dbLangDataSetSlotSized(p, t.sub, capacity);
    }
}

namespace {

void installOwnSlots() {
    for (u8 s : kOwnSlots) {
        u8* b = static_cast<u8*>(memCalloc(kImageHeap, 1, dbSlotSize(s)));
        if (!b) {
            logf("database: no room for slot %u", s);
            continue;
        }
        dbSetSlot(b, s);
    }
    // The saved copies start equal to what was loaded.
    if (u8* u = dbUserData(); u && dbUserDataSaved()) std::memcpy(dbUserDataSaved(), u, dbSlotSize(0));
    if (u8* g = dbGameOptions(); g && dbGameOptionsSaved()) std::memcpy(dbGameOptionsSaved(), g, dbSlotSize(19));
}

}  // namespace

int ddsStep() {
    DdsState* s = live("ddsStep");
    if (!s) return 0;
    switch (s->step) {
    case STEP_CARD:
        if (u8* image = readCardImage()) {
            s->image = mem::addrOf(image);
            logf("database: image from the memory card");
            s->step = STEP_INSTALL;
            return 0;
        }
        s->step = STEP_DISC;
        [[fallthrough]];
    case STEP_DISC: {
        FileLoadOptions o{0, 0, 0, kImageHeap, kImageHeap};
        const u32 where = mem::addrOf(s->loaded);
        s->loaded[0] = s->loaded[1] = 0;
        if (!fileLoadEx(kDdsImageFileId, onImage, &where, 4, &o)) {
            logf("database: load of the image 0x%05x refused", kDdsImageFileId);
            s->step = STEP_OVERLAY;
            return 0;
        }
        s->step = STEP_DISC_WAIT;
        return 0;
    }
    case STEP_DISC_WAIT:
        if (!fileIsDone(kDdsImageFileId)) return 0;
        if (!s->loaded[0]) {
            logf("database: the image 0x%05x did not load; going on without a database", kDdsImageFileId);
            s->step = STEP_OVERLAY;
            return 0;
        }
        if (!dbImageSizeOk(s->loaded[1], "the disc")) {
            memFree(mem::ptr<void>(s->loaded[0]));
            s->step = STEP_OVERLAY;
            return 0;
        }
        s->image = s->loaded[0];
        s->step = STEP_INSTALL;
        return 0;
    case STEP_INSTALL:
        dbInstallDatabaseFile(mem::ptr<u8>(s->image));
        installOwnSlots();
        logf("database: image installed, data language %u", dbLanguage());
        s->step = STEP_OVERLAY;
        return 0;
    case STEP_OVERLAY:
        dbLangOverlaySelect(dbLanguage());
        s->step = STEP_OVERLAY_WAIT;
        return 0;
    case STEP_OVERLAY_WAIT:
        if (!dbLangOverlayIsLoaded()) return 0;
        s->step = STEP_LANG_LOAD;
        [[fallthrough]];
    case STEP_LANG_LOAD:
        dbLangDataClearFailures();
        for (u8 f : kDdsLanguageFiles) {
            ddsSetLanguageDestinations(f);
            if (!dbLangDataLoad(f)) logf("database: language file %u refused by the loader", f);
        }
        s->step = STEP_LANG_WAIT;
        return 0;
    case STEP_LANG_WAIT:
        if (!dbLangDataPollAll()) return 0;
        if (const u32 bad = dbLangDataFailedFiles())
            logf("database: language data incomplete (files failed: mask 0x%02x)", bad);
        else
            logf("database: language data loaded");
        s->step = STEP_DONE;
        return 1;
    default:
        return 1;
    }
}

namespace {

const StandInFn kDdsFns[] = {STI_FN(ddsStep)};
const StandInFn* fns() { return kDdsFns; }

}  // namespace

extern const StandIn kDdsStandIn{"defaultdataset", kDdsOverlay, kDdsArea, kDdsFns, 1, nullptr, 0,
                                 sizeof(DdsState), 0, nullptr};
