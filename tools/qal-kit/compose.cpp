// qal-kit compose: a team's kit composed by the program itself. The program
// runs headless over the disc to its first match (the kits' shared pictures,
// glyph sheets and loader are then set up as they are for play); side 0 then
// takes the asked team and kit, and the composition cache builds it through
// the program's frames. The picture is the composed kit in its drawing
// palette with the player's name and number sheets below it.
#include "compose.h"

#include "console/ctrl.h"
#include "console/memory.h"
#include "football/kits.h"
#include "football/players.h"
#include "football/squads.h"
#include "football/teams.h"
#include "gfx3d/texture_manager.h"
#include "players/character_record.h"
#include "players/kit_blocks.h"
#include "players/kit_cache.h"
#include "players/kit_file.h"
#include "players/shirt_text.h"
#include "program_run.h"
#include "runtime/file_loader.h"
#include "runtime/heap.h"
#include "screens/setup/setup_flow.h"
#include "texture_writer.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The title's START, then the main menu's quick match.
constexpr u32 kStartFrame = 446;
constexpr u32 kCrossA = 485, kCrossB = 505;
// A match's kits are composed near frame 1200; the asked kit a few frames on.
constexpr u32 kFrameLimit = 2600;

struct Run {
    ComposeRequest req;
    std::string out;
    enum Phase { Boot, Match, Composing } phase = Boot;
    CharacterRecord* wearer = nullptr;
    KitCompositionEntry* entry = nullptr;
    u8 number = 0;
    u32 player = 0;
    u32 slot = 0;
};
Run* gRun = nullptr;

[[noreturn]] void finish(int code, const std::string& message) {
    std::fputs(message.c_str(), code ? stderr : stdout);
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(code);
}
[[noreturn]] void refuse(const std::string& m) { finish(1, "qal-kit: " + m + "\n"); }

// Index at (x, y) of a registered texture's level 0; -1 outside.
struct Indexed {
    const TexImage* t = nullptr;
    std::vector<u8> lin;
    u32 row = 0;
    explicit Indexed(u32 id) : t(txmFind(id)) {
        if (!t || t->width == 0) return;
        lin.resize(size_t(txmLinearBytes(t)));
        txmUnswizzle(lin.data(), t);
        row = txmLevelRowBytes(t, 0);
    }
    int at(int x, int y) const {
        if (!t || lin.empty() || x < 0 || y < 0 || x >= t->width || y >= t->height) return -1;
        const u8 b = lin[size_t(y) * row + size_t(t->format == 4 ? x / 2 : x)];
        return t->format == 4 ? ((x & 1) ? b >> 4 : b & 15) : b;
    }
};

// A palette entry as PNG colour: the console's alpha runs to 128.
u32 colourOf(u32 paletteId, int i) {
    const TexImage* p = txmFind(paletteId);
    if (!p || i < 0 || i >= txmClutEntryCount(p)) return 0;
    u32 c;
    std::memcpy(&c, txmClutEntry(p, i), 4);
    const u32 a = c >> 24;
    return (c & 0xFFFFFFu) | (a >= 128 ? 255u : a * 2) << 24;
}

void paint(texw::Picture* pic, u32 texId, u32 paletteId, int ox, int oy, bool clearZero) {
    const Indexed src(texId);
    if (!src.t) return;
    for (int y = 0; y < src.t->height; ++y)
        for (int x = 0; x < src.t->width; ++x) {
            const int i = src.at(x, y);
            if (i < 0 || (clearZero && i == 0)) continue;
            pic->set(ox + x, oy + y, colourOf(paletteId, i));
        }
}

// The colour most of the shirt's front and back wears (stripes and trim aside).
u32 shirtColour(const texw::Picture& pic) {
    std::map<u32, int> seen;
    for (int y = 0; y < kComposeShirtH; ++y)
        for (int x = 0; x < kComposeShirtW; ++x) ++seen[pic.at(x, y) | 0xFF000000u];
    u32 best = 0xFF000000u;
    int most = 0;
    for (const auto& [c, n] : seen)
        if (n > most) best = c, most = n;
    return best;
}

void write(Run& r) {
    const u32 s = r.slot;
    texw::Picture pic;
    pic.w = kComposeWidth, pic.h = kComposeHeight;
    pic.rgba.assign(size_t(pic.w) * size_t(pic.h) * 4, 0);
    paint(&pic, KIT_TEX_FULL + s, KIT_TEX_EIGHTH_DRAW + s, 0, 0, false);
    // the name and the number stand on the shirt's colour, as they are printed on it
    const u32 shirt = shirtColour(pic);
    for (int y = kComposeTextY; y < kComposeHeight; ++y)
        for (int x = 0; x < kComposeWidth; ++x) pic.set(x, y, shirt);
    paint(&pic, kShirtNameTex + r.wearer->index, KIT_PAL_NAME + s, kComposeNameX, kComposeTextY, true);
    paint(&pic, kShirtNumberTex + r.wearer->index, KIT_PAL_NUMBER_A + s, kComposeNumberX, kComposeTextY, true);
    // written beside the target and moved over it, so a failure leaves nothing
    const fs::path out(r.out);
    const fs::path part = out.string() + ".partial";
    std::error_code ec;
    if (!texw::writePng(part.string(), pic)) {
        fs::remove(part, ec);
        refuse("cannot write " + r.out);
    }
    fs::rename(part, out, ec);
    if (ec) {
        fs::remove(part, ec);
        refuse("cannot write " + r.out);
    }
    const u8* b = r.entry->block;
    finish(0, "team " + std::to_string(r.req.team) + " kit " + std::to_string(r.req.kit) + " (" +
                  (b[KAB_KIND] == 0 ? "bank" : b[KAB_KIND] == 1 ? "parts" : "plain") + "), number " +
                  std::to_string(r.number) + ", written to " + r.out + "\n");
}

bool matchKitsComposed() {
    const KitCompositionEntry* e = chrKitTexEntries();
    for (int i = 0; i < 4; ++i)
        if (e[i].state == 1) return false;
    return fileAllDone();
}

// The match's wearer of side 0's kit of the role.
CharacterRecord* wearerOf(u32 role) {
    const u32 block = mem::addrOf(aprKitBlock(0, role));
    for (CharacterRecord* c = chrListHead(); c; c = c->next.get())
        if (c->index >= 1 && c->index <= 22 && c->kitBlock == block) return c;
    return nullptr;
}

// The team's kit and the player, refused before the match is waited for.
void choose(Run& r) {
    const TeamId team = TeamId(r.req.team);
    const u32 role = u32(r.req.kit) & 1;
    if (!tkitColourRecord(team, r.req.kit)) refuse("team " + std::to_string(r.req.team) + " has no kits");
    // the player: the asked one, else the first of the squad the kit's role suits
    const u32 size = dbSquadSize(team);
    u32 slot = 255;
    if (r.req.player >= 0) {
        slot = dbSquadIndexOfPlayer(u32(r.req.player), team);
        if (slot == 255)
            refuse("player " + std::to_string(r.req.player) + " is not in team " + std::to_string(r.req.team) + "'s squad");
    } else {
        for (u32 s = role == 0 ? 0 : 1; s < size && slot == 255; ++s)
            if (!dbPlayerIsEmpty(dbSquadPlayerId(team, s, 0))) slot = s;
        if (slot == 255) refuse("team " + std::to_string(r.req.team) + " has no players");
    }
    r.player = dbSquadPlayerId(team, slot, 0);
    const u8 stored = dbSquadShirtNumber(team, slot, 0);
    r.number = stored == 255 ? 0 : u8(stored + 1);
    r.phase = Run::Match;
}

// Side 0's kit block of the role, rebuilt for the asked team and kit as soon
// as the match load has built the blocks: the match then composes it as its
// own, with the room the load keeps for the kits' expansions.
bool blocksBuilt() { return aprKitBlock(0, 0)[33] == 1; }

void takeSide0(Run& r) {
    const u32 role = u32(r.req.kit) & 1, choice = u32(r.req.kit) >> 1;
    MatchSetup* m = mstSetup();
    const u16 team = m->teamId[0];
    const u8 kits = m->sideKitChoice[0];
    m->teamId[0] = u16(r.req.team);
    const u32 shift = role == 0 ? 3 : 0;
    u8 k = u8(kits & ~(7u << shift));
    if (choice) k = u8(k | 7u << shift);
    m->sideKitChoice[0] = k;
    aprBuildKitBlock(0, role, role);
    m->teamId[0] = team;
    m->sideKitChoice[0] = kits;
    r.phase = Run::Composing;
}

// Once the match's kits are composed: the wearer's name and number drawn
// from the composed kit's glyph sheets, as the program draws them.
void finishComposing(Run& r) {
    CharacterRecord* c = wearerOf(u32(r.req.kit) & 1);
    if (!c) refuse("the match has no wearer of side 0's kit");
    r.entry = chrKitTexEntryOf(c);
    r.wearer = c;
    r.slot = r.entry->slot;
    char* name = static_cast<char*>(memCallocAny(17, 1));
    if (!name) refuse("no room for the player's name");
    if (const char* n = dbPlayerShirtNameForTeam(r.player, TeamId(r.req.team))) std::strncpy(name, n, 16);
    c->shirtName = mem::addrOf(name);
    c->options[0] = r.number;
    chrUpdateNumberTexture(c);
    chrUpdateNameTexture(c);
    write(r);
}

void hook(u32 frame) {
    Run& r = *gRun;
    const bool cross = (frame >= kCrossA && frame < kCrossA + 3) || (frame >= kCrossB && frame < kCrossB + 3);
    const bool start = frame + 1 == kStartFrame;
    ctrl::setInput(start ? u32(PSP_CTRL_START) : cross ? u32(PSP_CTRL_CROSS) : 0u, 128, 128);
    if (r.phase == Run::Boot && frame == kStartFrame) choose(r);
    if (r.phase == Run::Match && frame > kCrossB + 3 && blocksBuilt()) takeSide0(r);
    if (r.phase == Run::Composing && matchKitsComposed()) {
        const CharacterRecord* c = wearerOf(u32(r.req.kit) & 1);
        const KitCompositionEntry* e = c ? chrKitTexEntryOf(c) : nullptr;
        if (e && e->state == 2) finishComposing(r);
    }
}

}  // namespace

void composeKit(const ComposeRequest& req, const std::string& out) {
    const fs::path disc(req.disc);
    std::error_code ec;
    if (!fs::is_directory(disc / "PSP_GAME", ec)) refuse("no disc at " + req.disc + " (no PSP_GAME folder)");
    static Run run;
    run.req = req;
    run.out = out;
    gRun = &run;
    const int result = progrun::run(disc.string(), kFrameLimit, hook);
    if (run.phase == Run::Boot || run.phase == Run::Match)
        refuse("the program reached no match with composed kits in " + std::to_string(kFrameLimit) + " frames (it returned " +
               std::to_string(result) + ")");
    refuse("the kit was not composed within " + std::to_string(kFrameLimit) + " frames");
}
