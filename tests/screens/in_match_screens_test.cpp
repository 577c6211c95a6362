// The pause menu's pad rules and tools, the result driver's steps and the
// camera settings screen's values, over a fresh console with the menu
// toolkit's pad events running.
#include "competition/career_record.h"
#include "competition/mode_rig.h"
#include "console/gpio.h"
#include "console/log.h"
#include "football/database.h"
#include "football/name_text_lists.h"
#include "football/user_data.h"
#include "gfx2d/font.h"
#include "gfx2d/sprite.h"
#include "gfx3d/fade.h"
#include "menu/menu_rig.h"
#include "net/adhoc_env.h"
#include "net/adhoc_msg.h"
#include "net/online.h"
#include "gfx2d/layout.h"
#include "layout_writer.h"
#include "font_writer.h"
#include "gfx2d/message_files.h"
#include "menu/pad_events.h"
#include "runtime/game_work.h"
#include "runtime/heap.h"
#include "runtime/pad.h"
#include "runtime/platform.h"
#include "runtime/settings.h"
#include "gfx2d/render_queue.h"
#include "menu/message_window.h"
#include "menu/ui_colour.h"
#include "gfx2d/widget.h"
#include "gfx2d/text_object.h"
#include "gfx2d/text_language.h"
#include "gfx2d/text_rig.h"
#include "match/match_players.h"
#include "overlays/game/game_preview.h"
#include "overlays/netlib/netlib_pause_view.h"
#include "screens/misc/camera_settings.h"
#include "screens/misc/key_config.h"
#include "screens/misc/panel_texts.h"
#include "screens/misc/pause_menu.h"
#include "screens/misc/result_menu.h"
#include "screens/setup/match_load.h"
#include "screens/setup/setup_flow.h"
#include "players/character_light.h"
#include "matchview/match_camera.h"
#include "runtime/scene_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Calls the pause menu, result driver and camera settings screen step by step and reads back the
// state they share: the run state in the game work block, the pause's own state and the user's
// settings bytes. SetUp starts the pad events, resets the three screens, clears the game work and
// puts an empty user block in database slot 0. Cues and network requests are checked through the
// captured log, and tasks advance when a test runs the task list or calls a step itself. What
// SetUp does not reset, such as the online flag, a test puts back.
struct InMatch : mnrig::MenuTest {
    // Allocated in SetUp and not freed here; TearDown empties the database slot so that nothing
    // finds the block after the base class has taken the heaps down.
    u8* user = nullptr;
    void SetUp() override {
        MenuTest::SetUp();
        startPadEvents();
        pauseResetForTest();
        resultResetForTest();
        camsResetForTest();
        gpioSetPort(0);
        fadeOverlay().state = 2;   // the picture is clear
        std::memset(gwbGet(), 0, sizeof(GameWorkBlock));
        user = static_cast<u8*>(memAlloc(1, 5048));
        std::memset(user, 0, 5048);
        dbSetSlot(user, 0);
    }
    void TearDown() override {
        camsResetForTest();
        fontSysInit(0);   // a font one test attached goes with the heaps
        dbSetSlot(nullptr, 0);
        MenuTest::TearDown();
    }
    MatchRunState& run() { return gwbGet()->run; }
    // Byte 5 is the camera type, 6 the zoom and 7 the follow target, as the confirm test shows.
    u8* settings() { return reinterpret_cast<u8*>(dbUserDataSettings()); }
    // Counts the lines captured since the log was last cleared, so a test that wants a fresh count
    // clears it first.
    static int cues(u32 id) {
        char want[48];
        std::snprintf(want, sizeof want, "camera settings: cue 0x%08x", id);
        int n = 0;
        for (const std::string& l : logCaptured())
            if (l.find(want) != std::string::npos) ++n;
        return n;
    }
};

// Pads 0 and 2 may pause; only pad 0 is connected once the pads have been read.
TEST_F(InMatch, ALostPadPausesOnItsSecondFrameForTheLowestPadOfItsPort) {
    pltResetForTest();
    padShutdown();
    padInit();
    padFrame();
    run().pauseAllowed = 1;
    // The mask counts in pause bits, not pad numbers: pad 0 is bit 0 and pad 2 is bit 1, so the
    // mask is 3.
    pauseState()->padMask = u16(1u << pausePadBit(0) | 1u << pausePadBit(2));
    pauseState()->sampleNeeded = 1;
    // The first call only arms the watch; the pause comes if the pad is still missing on the
    // second.
    PausePadWatch(nullptr);
    EXPECT_EQ(run().pauseState, 0) << "one frame missing";
    EXPECT_EQ(pauseState()->watchArmed, 1);
    PausePadWatch(nullptr);
    EXPECT_EQ(run().pauseState, 1);
    EXPECT_EQ(run().pausePad, 0) << "the sample does not show port 1's four slots: the whole port counts";
    EXPECT_EQ(pauseState()->disconnect, 1);
    EXPECT_EQ(pauseState()->watchArmed, 0);
    padShutdown();
}

TEST_F(InMatch, RequestsAreDroppedWhilePauseIsNotAllowedOrTheWatchIsArmed) {
    // The three blocks are tried one at a time with the other two lifted: pause not allowed, watch
    // armed, result phase 5.
    PauseRequest(3);
    EXPECT_EQ(run().pauseState, 0);
    run().pauseAllowed = 1;
    pauseState()->watchArmed = 1;
    PauseRequest(3);
    EXPECT_EQ(run().pauseState, 0);
    pauseState()->watchArmed = 0;
    resultPhase() = 5;
    PauseRequest(3);
    EXPECT_EQ(run().pauseState, 0);
    resultPhase() = 0;
    PauseRequest(3);
    EXPECT_EQ(run().pauseState, 1);
    EXPECT_EQ(run().pausePad, 3);
}

TEST_F(InMatch, PadBitsFollowTheTwoPorts) {
    // Bits 0 to 3 belong to pads 0, 2, 3 and 4, bits 4 to 7 to pads 1, 5, 6 and 7, so each port
    // fills four neighbouring bits.
    const int bits[8] = {0, 4, 1, 2, 3, 5, 6, 7};
    for (int pad = 0; pad < 8; ++pad) {
        EXPECT_EQ(pausePadBit(pad), bits[pad]);
        EXPECT_EQ(pauseBitPad(bits[pad]), pad);
    }
    EXPECT_EQ(pausePadBit(8), -1);
}

TEST_F(InMatch, MenuKindsByGameMode) {
    struct { u8 mode; s32 kind; } cases[] = {{GAME_MODE_FULL_LOAD, 3}, {GAME_MODE_EXHIBITION, 0}, {GAME_MODE_LEAGUE, 2}};
    for (auto c : cases) {
        gwbGet()->gameMode = c.mode;
        EXPECT_EQ(PauseMenuKind(), c.kind) << int(c.mode);
    }
}

TEST_F(InMatch, OnlineStartGoesThroughTheNetworkLibrary) {
    std::string err;
    // A minimal layout made from text and registered under the pause's own id, so that it is there
    // when Pausesetup runs.
    const auto files = lytw::layoutsFromText("layout\nscene 0 0 10\nanchor 0 0 0 1 1\nanim 0 0:1\nend\n", &err);
    ASSERT_EQ(files.size(), 1u) << err;
    void* block = memAllocAny(u32(files[0].size()));
    std::memcpy(block, files[0].data(), files[0].size());
    ASSERT_NE(lytRegister(pauseLayoutId(), block, u32(files[0].size()), memGetCurrentHeap()), nullptr);
    for (u8 online : {0, 1}) {
        onlSetOnline(online);
        logClearCaptured();
        ASSERT_NE(Pausesetup(), nullptr);
        EXPECT_EQ(pauseState()->tasks[1] != nullptr, online == 0) << "no lost-pad watch online";
        run().pauseAllowed = 1;
        fadeOverlay().state = 2;
        // START ends in pause state 1 in both rounds; what tells them apart is the network
        // library's log line, written once online and not at all offline.
        mnPadEvCall(0, MN_EV_START, MN_PADEV_PRESSED);
        EXPECT_EQ(run().pauseState, 1) << int(online);
        int asked = 0;
        for (const std::string& l : logCaptured()) asked += l == "netlib: pause asked on pad 0";
        EXPECT_EQ(asked, online) << int(online);
        // The pause is ended, its state cleared and the pads unlocked, so the second round's START
        // meets the same conditions as the first.
        PauseTerm();
        run().pauseState = 0;
        PausePadUnlock();
    }
    onlSetOnline(0);
    lytUnload(pauseLayoutId());
}

TEST_F(InMatch, UnloadingForgetsTheKeptScene) {
    PauseLoad();
    ASSERT_NE(pauseState()->menuKind, -1);
    mstSetup()->prepDone = 1;
    mstLoadState()->keptMatch = 1;
    PauseUnload();
    EXPECT_EQ(mstSetup()->prepDone, 0);
    EXPECT_EQ(mstLoadState()->keptMatch, 0) << "the kept-resources byte goes with it";
    EXPECT_EQ(pauseState()->menuKind, -1);
}

// The pause's two screen rectangles take the system's screen width and the
// render queue's screen height.
TEST_F(InMatch, ThePauseRectanglesFollowTheScreenSize) {
    const s16 width = sysBlock().screenWidth;
    sysBlock().screenWidth = 400;
    PauseLoad();
    const f32 h = rqGetScreenHeightF();
    // Rectangle 0 is centred on the origin, -200 being minus half of 400, and rectangle 1 starts
    // at the corner; both have the full width and height.
    const f32 want[2][4] = {{-200.0f, -h / 2, 400.0f, h}, {0.0f, 0.0f, 400.0f, h}};
    for (int r = 0; r < 2; ++r)
        for (int i = 0; i < 4; ++i) EXPECT_EQ(pauseState()->rects[r][i], want[r][i]) << r << " " << i;
    PauseUnload();
    sysBlock().screenWidth = width;
}

// The pause's colours are the UI palette's entries 4, 6, 7, 8, 9, 10, 0, 0.
TEST_F(InMatch, ThePauseColoursComeFromTheUiPalette) {
    PauseLoad();
    const u8(*ui)[4] = mnUiColorPalette();
    const int entries[8] = {4, 6, 7, 8, 9, 10, 0, 0};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(std::memcmp(pauseState()->colours[i], ui[entries[i]], 4), 0) << i;
    PauseUnload();
}

// A root on the pause's rectangles puts a child's rectangle in screen pixels
// from the top-left corner; texts need a text; bars size their thumb along
// the long side and go at a whole fraction.
TEST_F(InMatch, PauseWidgetsStandOnTheScreenRectangles) {
    ASSERT_TRUE(startWindowTexts());
    PauseLoad();
    // PauseRootNew fills both places: the root itself and, under it, the group that carries the
    // screen rectangle and takes the children.
    Widget* root[2] = {};
    ASSERT_EQ(PauseRootNew(root), 1);
    EXPECT_EQ(root[0]->layer, 3);
    const f32 rect[4] = {40.0f, 100.0f, 200.0f, 20.0f};
    Widget* t = PauseTextNewStr(root[1], 0.0f, rect, kPauseLayer, "Resume");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(PauseTextNew(root[1], 0.0f, rect, kPauseLayer, 0x7f0001), nullptr) << "a message not loaded";
    EXPECT_EQ(PauseTextNewStr(root[1], 0.0f, rect, kPauseLayer, nullptr), nullptr);
    PauseSetRect(t, 120.0f);
    rqSetFrameFlags(RQ_FRAME_NODES | RQ_FRAME_GEOMETRY);
    // The update carries the rectangle down to the text object, so the positions are read after
    // it.
    wgtRootUpdate(root[0]);
    const TextObj* obj = static_cast<WgtText*>(t)->text;
    // Screen pixels count from the top-left corner, the text object from the centre of a 480 by
    // 272 screen: 40 - 240 = -200 and 120 - 136 = -16.
    EXPECT_FLOAT_EQ(obj->x, 40.0f - 240.0f);
    EXPECT_FLOAT_EQ(obj->y, 120.0f - 136.0f) << "moved by PauseSetRect";
    EXPECT_FLOAT_EQ(obj->boxWidth, 200.0f);
    EXPECT_EQ(obj->layer, 3);

    // The thumb is a share of the long side less 8: for 108 that is 100, so half gives 50 and a
    // quarter 25. A fraction of 1 hides the bar. `along` is also the index of the size that is
    // compared.
    struct { f32 w, h, fraction; int along; f32 thumb; bool shown; } bars[] = {
        {10.0f, 108.0f, 0.5f, 1, 50.0f, true},    // taller than wide: vertical
        {108.0f, 10.0f, 0.25f, 0, 25.0f, true},
        {10.0f, 108.0f, 1.0f, 1, 0.0f, false},    // everything fits
    };
    for (const auto& c : bars) {
        const f32 r[4] = {0.0f, 0.0f, c.w, c.h};
        Widget* b = PauseBarNew(root[1], r, c.fraction);
        ASSERT_NE(b, nullptr);
        const auto* bar = static_cast<WgtScrollBar*>(b);
        EXPECT_EQ(bar->style, c.along) << c.w << "x" << c.h;
        EXPECT_EQ(wgtIsVisible(b) != 0, c.shown) << c.fraction;
        if (c.shown) {
            EXPECT_FLOAT_EQ(bar->bars[1].size[c.along], c.thumb) << c.fraction;
        }
    }
    PauseRootFree(root);
    EXPECT_EQ(root[0], nullptr);
    EXPECT_EQ(PauseRootNewNoRect(root), 1);
    EXPECT_EQ(root[1]->rect[2], 0.0f) << "the group has no rectangle";
    PauseRootFree(root);
    PauseUnload();
}

// Sprite tools: a list on layer 3 at its depth, a sprite from its top-left
// corner shown, a glyph placed; a name sprite without the match's names
// gives no width and keeps its sprite.
TEST_F(InMatch, PauseSpritesAndListsOnTheirLayer) {
    SpriteList* list = PauseListNew(SPR_TEXTURED, 40.0f);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->layer, 3);
    EXPECT_EQ(list->kind, u32(SPR_TEXTURED));
    EXPECT_FLOAT_EQ(list->origin[2], 40.0f);
    const f32 rect[4] = {10.0f, 20.0f, 30.0f, 12.0f};
    EXPECT_EQ(PauseSpriteNew(list, nullptr, kPauseIconTexture), nullptr);
    Sprite* s = PauseSpriteNew(list, rect, kPauseIconTexture);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->visible, 1);
    EXPECT_FLOAT_EQ(s->corners[0][0], 10.0f);
    EXPECT_FLOAT_EQ(s->corners[3][1], 32.0f);
    PauseGlyph(s, 2, 50.0f, 60.0f);
    EXPECT_FLOAT_EQ(s->pos[0], 50.0f);
    EXPECT_FLOAT_EQ(s->pos[1], 60.0f);
    EXPECT_FLOAT_EQ(PauseNameSpriteTint(s, 3, 0), 0.0f);
    EXPECT_FLOAT_EQ(PauseNameSprite(nullptr, 3, 0), 0.0f);
    sprListFree(list);
}

// A glyph takes its cell of the position-glyph texture (column cell / 8,
// row cell % 8, 24 x 13 texels one texel in) at the place given; the blank
// cell hides the sprite.
TEST_F(InMatch, PauseGlyphTakesItsCellAtThePlaceGiven) {
    SpriteList* list = PauseListNew(SPR_TEXTURED, 40.0f);
    Sprite* s = sprListAdd(list);
    Sprite* want = sprListAdd(list);
    // Cells lie 29 texels apart across and 16 down, plus the one texel: cell 9 is column 1, row 1,
    // so u = 29 + 1 = 30 and v = 16 + 1 = 17; cell 23 is column 2, row 7, giving 59 and 113.
    const struct { int glyph; s16 u, v; bool shown; } cases[] = {{2, 1, 33, true}, {9, 30, 17, true}, {23, 59, 113, false}};
    for (auto c : cases) {
        PauseGlyph(s, c.glyph, 50.0f, 60.0f);
        const s16 uv[4] = {c.u, c.v, 24, 13};
        // The expected corners come from a second sprite given the texel rectangle, so the test
        // does not depend on how corners are packed.
        sprSetUvRect(want, uv);
        for (int i = 0; i < 4; ++i) EXPECT_EQ(s->uv[i], want->uv[i]) << c.glyph << " corner " << i;
        EXPECT_FLOAT_EQ(s->corners[3][0] - s->corners[0][0], 24.0f) << c.glyph;
        EXPECT_FLOAT_EQ(s->corners[3][1] - s->corners[0][1], 13.0f) << c.glyph;
        EXPECT_FLOAT_EQ(s->pos[0], 50.0f);
        EXPECT_FLOAT_EQ(s->pos[1], 60.0f);
        EXPECT_EQ(sprIsVisible(s) != 0, c.shown) << c.glyph;
    }
    const u64 kept = s->uv[0];
    PauseGlyph(s, 24, 0.0f, 0.0f);
    EXPECT_EQ(s->uv[0], kept) << "no cell 24";
    sprListFree(list);
}

// With the match's names made, a name sprite shows the player's own name
// texture, fitted to 13 pixels high and at most 94 wide; the tint leaves it
// opaque white; a slot outside the side keeps the sprite as it was.
TEST_F(InMatch, PauseNameSpriteShowsThePlayersNameTexture) {
    fontInitTable(kFontDefCount, fontDefinitionTable());
    ASSERT_TRUE(textrig::attachFont(23, textrig::boxFont(textrig::asciiCodes(), 10, 16)));
    ntxListsForget();
    // Entries 0 to 31 are side 0 and 32 to 63 side 1, so entry 37 is slot 5 of side 1; a slot
    // without a player is passed over.
    for (u32 e = 0; e < 64; ++e)
        if (MatchPlayer* p = mchPlayer(e / 32, e % 32)) std::snprintf(p->name, sizeof p->name, "%s", e == 37 ? "ABCDEFGHIJKLMNOPQRST" : "P5");
    ASSERT_EQ(ntxBuildPlayerNames(), 1);
    SpriteList* list = PauseListNew(SPR_TEXTURED, 40.0f);
    Sprite* s = sprListAdd(list);
    const f32 at[4] = {4.0f, 8.0f, 1.0f, 1.0f};
    sprSetRect(s, at);
    const f32 w = PauseNameSprite(s, 3, 0);
    EXPECT_EQ(sprGetTexture(s), ntxPlayerNameEntry(0, 3, nullptr, 0, nullptr, nullptr));
    // Fitting scales by the heights less one, 12 over 15: two letters are 20 wide and come out at
    // 16.
    EXPECT_FLOAT_EQ(w, 20.0f * 12.0f / 15.0f) << "two letters of 10, 16 high scaled to 13";
    EXPECT_FLOAT_EQ(s->corners[3][1] - s->corners[0][1], 13.0f);
    const f32 wide = PauseNameSpriteTint(s, 5, 1);   // side 1 slot 5: the long name
    EXPECT_EQ(sprGetTexture(s), ntxPlayerNameEntry(1, 5, nullptr, 0, nullptr, nullptr));
    // Twenty letters of 10 would come out at 200 * 12 / 15 = 160, so the limit of 94 takes hold.
    EXPECT_LE(wide, 94.0f);
    EXPECT_GT(wide, w);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(s->colours[i][3], 255) << i;
    TexHandle* kept = sprGetTexture(s);
    EXPECT_FLOAT_EQ(PauseNameSprite(s, 32, 0), 0.0f);
    EXPECT_EQ(sprGetTexture(s), kept);
    sprListFree(list);
    ntxFreeAll();
}

// The pause's message file goes with the pause when the pause loaded it,
// and stays when the menu held it before: its texts are the menu's too.
TEST_F(InMatch, UnloadingReleasesTheMessageFileOnlyWhenThePauseLoadedIt) {
    const u32 file = langFileId(kPauseMessageSlot);
    PauseLoad();
    // The flag records who loaded the file: 1 makes the unload release it, 0 leaves it to its
    // owner.
    EXPECT_EQ(pauseState()->messagesLoaded, 1);
    PauseUnload();
    EXPECT_EQ(pauseState()->messagesLoaded, 0);
    msgUnload(file);   // a load still under way
    const auto msgs = msgw::writeMessages({{0xe, {{0x43, 0, "Pause"}}}}, false);
    void* m = memAllocAny(u32(msgs.size()));
    std::memcpy(m, msgs.data(), msgs.size());
    ASSERT_EQ(msgBuildTable(file, m, u32(msgs.size()), memGetCurrentHeap()), 1);
    PauseLoad();
    EXPECT_EQ(pauseState()->messagesLoaded, 0);
    PauseUnload();
    EXPECT_NE(msgFindTable(file), nullptr) << "the menu's file stays";
    EXPECT_STREQ(msgGetText(0xE0043), "Pause");
    msgUnload(file);
}

// The pause takes the user's camera type for the scene fog.
TEST_F(InMatch, ThePauseSetsTheSceneLookOfTheUsersCameraType) {
    LightSet set = *chrDefaultLightSet();
    set.fog[0].level = 200;
    chrApplyLightSet(&set);
    mcmSettings()->mode = 2;
    settings()[5] = 1;   // fog scale 0.4
    // A marker level: the mode with scene fog replaces it by 200 * 0.4 = 80, the other mode leaves
    // it at 7.
    fogSetLevel(7);
    PauseLoad();
    EXPECT_EQ(fogGetLevel(), 80);
    PauseUnload();
    mcmSettings()->mode = 5;   // a camera mode without the scene fog
    fogSetLevel(7);
    PauseLoad();
    EXPECT_EQ(fogGetLevel(), 7);
    PauseUnload();
    chrResetLighting();
}

// The preview model seen from its orbit: the centre spot at the preview's
// centre, the far goal line above it and the near one below, swapped by half
// a turn; a higher eye (a wider type) looks down more steeply.
TEST_F(InMatch, ThePreviewModelIsSeenFromTheOrbitingEye) {
    const f32 centre[2] = {150.0f, -40.0f};
    const f32 spot[3] = {0, 0, 0}, far[3] = {0, 0, 5.25f}, near[3] = {0, 0, -5.25f};
    f32 s[2], f[2], n[2];
    // Centre, then the angle in 65536ths of a turn, then the camera type; the spot at the model's
    // origin has to land on the centre given.
    gmoPreviewModelShow(centre, 0, 0);
    ASSERT_EQ(gmoPreviewModelProject(spot, s), 1);
    EXPECT_FLOAT_EQ(s[0], 150.0f);
    EXPECT_NEAR(s[1], -40.0f, 1e-3);
    ASSERT_EQ(gmoPreviewModelProject(far, f) + gmoPreviewModelProject(near, n), 2);
    EXPECT_LT(f[1], s[1]);
    EXPECT_GT(n[1], s[1]);
    const f32 lowDrop = n[1] - s[1];
    gmoPreviewModelShow(centre, 32768, 0);
    gmoPreviewModelProject(far, f);
    EXPECT_GT(f[1], s[1]) << "half a turn round: the far line is the near one";
    gmoPreviewModelShow(centre, 0, 3);
    gmoPreviewModelProject(near, n);
    EXPECT_GT(n[1] - s[1], lowDrop);
    gmoPreviewModelHide();
    EXPECT_EQ(gmoPreviewModelProject(spot, s), 0) << "nothing shown";
}

TEST_F(InMatch, HandlerListsStopAtTheTableAndOffPads) {
    // Filled with 7 so that an entry the call never wrote can be told from one it set or cleared.
    s32 ids[16];
    for (s32& id : ids) id = 7;
    PauseEvHandler fns[16] = {};
    for (PauseEvHandler& f : fns) f = [](int, int, int, int) { return 1; };
    PausePadEvSetList(0, ids, fns, 16);
    for (int i = 0; i < kPauseHandlerRows; ++i) EXPECT_GT(ids[i], 0) << i;
    EXPECT_EQ(ids[kPauseHandlerRows], 7) << "no row past the table";
    PausePadEvClear(ids, kPauseHandlerRows, -1);
    for (int i = 0; i < kPauseHandlerRows; ++i) EXPECT_EQ(ids[i], -1);
    fns[1] = nullptr;
    // Pad 9 does not exist, so nothing is registered and the cleared -1 stays; on pad 0 the row
    // with the null handler gets -1 and row 2 still gets an id.
    PausePadEvSetList(9, ids, fns, 3);
    EXPECT_EQ(ids[0], -1);
    PausePadEvSetList(0, ids, fns, 3);
    EXPECT_EQ(ids[1], -1);
    EXPECT_GT(ids[2], 0);
    PausePadEvClear(ids, 3, ids[2]);
}

TEST_F(InMatch, WaitThenActTasks) {
    // Static because the task takes plain function pointers, and a lambda that captures cannot
    // become one; static values outlast a run, hence the reset on the next line.
    static int waits, dones;
    waits = dones = 0;
    PauseEvSet([](s32 v) { return ++waits >= v ? 1 : 0; }, [](s32) { return ++dones; }, 3);
    for (int f = 0; f < 6; ++f) mnTaskRunBeginList();
    EXPECT_EQ(waits, 3);
    EXPECT_EQ(dones, 1);
    MnTask* t = PauseEvSet([](s32) { return 1; }, [](s32) { return ++dones; }, 0);
    PauseEvCancel(t);
    for (int f = 0; f < 3; ++f) mnTaskRunBeginList();
    EXPECT_EQ(dones, 1) << "a cancelled task never acts";
}

TEST_F(InMatch, NamesFitAndIconsCheckTheirIndex) {
    SpriteList* list = sprListNew();
    Sprite* s = sprListAdd(list);
    // Width scales by 12 / 24, the target and present heights less one, and is then capped at 94.
    const f32 tall[4] = {4.0f, 2.0f, 200.0f, 25.0f};
    sprSetRect(s, tall);
    PauseFitName(s);
    EXPECT_FLOAT_EQ(s->corners[1][0] - s->corners[0][0], 94.0f) << "200 * 12 / 24 = 100, capped";
    EXPECT_FLOAT_EQ(s->corners[2][1] - s->corners[0][1], 13.0f);
    const f32 top[4] = {0.0f, 0.0f, 48.0f, 25.0f};
    sprSetRect(s, top);
    PauseFitName(s);
    EXPECT_FLOAT_EQ(s->corners[1][0] - s->corners[0][0], 24.0f);
    EXPECT_FLOAT_EQ(s->corners[2][1] - s->corners[0][1], 12.0f) << "one pixel lower at the top edge";
    EXPECT_EQ(PauseIconSprite(s, -1), 0);
    EXPECT_EQ(PauseIconSprite(s, 12), 0);
    EXPECT_EQ(PauseIconSprite(s, 3), 1);
    EXPECT_FLOAT_EQ(PauseBarThumb(108.0f, 0.5f), 50.0f);
    EXPECT_FLOAT_EQ(PauseBarThumb(108.0f, 1.0f), 0.0f);
    sprListFree(list);
}

TEST_F(InMatch, ResultSetupOnceAndFinalResults) {
    Resultsetup();
    EXPECT_EQ(resultStep(), 1);
    // Set by hand so that a second setup which started over would show by clearing it.
    run().resultActive = 1;
    Resultsetup();   // no second task: the step stays and the result stays active
    EXPECT_EQ(resultStep(), 1);
    EXPECT_EQ(run().resultActive, 1);
    EXPECT_EQ(ResultIsFinal(), 1) << "no period stoppage: the match is over";
    resultPhase() = 5;
    EXPECT_EQ(ResultIsFinal(), 1);
    // With the match over there is no period to go on to, so the call marks the match as over
    // instead.
    ResultNextPeriod();
    EXPECT_EQ(run().matchOver, 1);
    ResultTerm();
    EXPECT_EQ(resultStep(), 0);
}

TEST_F(InMatch, TheFinalPhaseFreezesPlayOnceThePauseIsAllowed) {
    Resultsetup();
    // The phases run 5, 4, 3 and one call moves at most one step: 5 waits for pause state 3, and 4
    // waits until a pause is allowed, then sets pause state 1 and marks the result active.
    resultPhase() = 5;
    run().pauseState = 0;
    ResultMain(nullptr);
    EXPECT_EQ(resultPhase(), 5) << "waits for the engine's freeze";
    run().pauseState = 3;
    ResultMain(nullptr);
    EXPECT_EQ(resultPhase(), 4);
    ResultMain(nullptr);
    EXPECT_EQ(resultPhase(), 4) << "pause not allowed yet";
    run().pauseAllowed = 1;
    ResultMain(nullptr);
    EXPECT_EQ(resultPhase(), 3);
    EXPECT_EQ(run().pauseState, 1);
    EXPECT_EQ(run().resultActive, 1);
    ResultTerm();
}

// ---- camera settings

TEST_F(InMatch, FourTypesWrapBothWays) {
    camsOpen(0);
    // The type lives in the pause's state, not in the screen's work, and a step changes it there
    // at once; the user's settings stay as they are until the confirm.
    pauseState()->cameraType = 3;
    camsStep(1);
    EXPECT_EQ(pauseState()->cameraType, 0);
    camsStep(-1);
    EXPECT_EQ(pauseState()->cameraType, 3);
    EXPECT_EQ(cues(0x8c008003), 2);
}

TEST_F(InMatch, FourteenTypesSkipTheLockedAndHiddenOnes) {
    // Port bit 6 brings up the longer list of 14; without it there are four types and none is
    // skipped.
    gpioSetPort(1u << 6);
    EXPECT_EQ(camsTypeCount(), 14);
    camsOpen(0);
    // Stepping passes over types that cannot be chosen, in both directions, wrapping at the ends:
    // 8 by 1 runs past 13 to 0, and 0 by -1 comes down from 13 to 8.
    struct { s8 from; int dir; s8 to; } cases[] = {
        {3, 1, 5},     // 4 needs its unlock flag
        {8, 1, 0},     // 9-11 and 13 hidden, 12 locked
        {0, -1, 8},
        {5, -1, 3},
    };
    for (auto c : cases) {
        pauseState()->cameraType = c.from;
        camsStep(c.dir);
        EXPECT_EQ(pauseState()->cameraType, c.to) << int(c.from) << " by " << c.dir;
    }
}

TEST_F(InMatch, ZoomStopsAtItsEndsSilentlyAndOnlyForZoomTypes) {
    camsOpen(0);
    pauseState()->cameraType = 0;
    pauseState()->zoom = 9;
    // Clears the opening's lines, so the counts below belong to the zoom alone.
    logClearCaptured();
    camsZoom(1);
    EXPECT_EQ(pauseState()->zoom, 9);
    EXPECT_EQ(cues(0x8c008003), 0);
    camsZoom(-1);
    EXPECT_EQ(pauseState()->zoom, 8);
    EXPECT_EQ(cues(0x8c008003), 1);
    pauseState()->cameraType = 5;
    camsZoom(-1);
    EXPECT_EQ(pauseState()->zoom, 8) << "type 5 has no zoom";
}

TEST_F(InMatch, CancelClosesWhenUnchangedAndAsksWhenChanged) {
    settings()[5] = 2;
    settings()[6] = 0;
    settings()[7] = 8;
    pauseState()->cameraType = 2;
    pauseState()->zoom = 0;
    pauseState()->followTarget = 8;
    camsOpen(0);
    // 2 tells that the screen is finished with, 1 that it stays open.
    EXPECT_EQ(camsCancel(0, 6, 0, -1), 2);
    EXPECT_EQ(camsWork()->confirmOpen, 0);
    EXPECT_EQ(cues(0x8c008001), 1);
    camsClose(0);

    camsOpen(0);
    camsStep(1);
    EXPECT_EQ(camsCancel(0, 6, 0, -1), 1);
    EXPECT_EQ(camsWork()->confirmOpen, 1) << "a changed value asks first";
    ASSERT_NE(camsWork()->ask, nullptr) << "in a window of its own";
    int asked = 0;
    for (const std::string& l : logCaptured()) asked += l == "camera settings: asks \"Leave without keeping the changes?\"";
    EXPECT_EQ(asked, 1) << "the question, here without its message file";
    // With the question open, the same button answers it, which undoes the step from type 2 to 3.
    EXPECT_EQ(camsCancel(0, 6, 0, -1), 1) << "no: the stored values come back";
    EXPECT_EQ(pauseState()->cameraType, 2);
    EXPECT_EQ(camsWork()->confirmOpen, 0);
    EXPECT_GE(mnMsgWinGetStat(camsWork()->ask), 3) << "the window closes";
    for (int i = 0; i < 60 && camsWork()->ask; ++i) camsPreviewStep(0);
    EXPECT_EQ(camsWork()->ask, nullptr) << "and goes once closed";
    EXPECT_EQ(settings()[5], 2);
}

TEST_F(InMatch, ConfirmWritesTheUserSettings) {
    pauseState()->cameraType = 1;
    pauseState()->zoom = 4;
    pauseState()->followTarget = 8;
    camsOpen(0);
    // Moves type 1 to 2; the user block starts as zeros, so the three bytes checked below come
    // from the confirm.
    camsStep(1);
    EXPECT_EQ(camsConfirm(0, 5, 0, -1), 2);
    EXPECT_EQ(settings()[5], 2);
    EXPECT_EQ(settings()[6], 4);
    EXPECT_EQ(settings()[7], 8);
    EXPECT_EQ(cues(0x8c028000), 2) << "the opening and the decision";
    // the screen closes three frames after the last redraw
    int frames = 0;
    // The screen outlives the confirm and goes from a task, so the list has to be run; ten frames
    // is the test's limit.
    while (camsWork() && frames < 10) {
        mnTaskRunBeginList();
        ++frames;
    }
    EXPECT_EQ(camsWork(), nullptr);
    EXPECT_GE(frames, 3);
}

TEST_F(InMatch, APreviewClosesHeap11UntilTheScreenGoes) {
    void* area = memAlloc(1, 0x10000);
    ASSERT_NE(area, nullptr);
    // Heap 11 gets a block of heap 1 as its memory; a limit of 0 stands for closed, so the open
    // size is kept for comparison.
    memCreateHeap(11, u32(reinterpret_cast<uintptr_t>(area)), u32(reinterpret_cast<uintptr_t>(area)) + 0x10000);
    const u32 full = memGetLimit(11);
    ASSERT_GT(full, 0u);
    pauseState()->cameraType = 0;
    camsOpen(0);
    ASSERT_NE(camsWork()->arcList, nullptr);
    camsPreviewStep(0);
    EXPECT_EQ(memGetLimit(11), full) << "nothing changed: the heap stays open";
    camsStep(1);   // a change redraws the preview
    camsPreviewStep(0);
    EXPECT_EQ(memGetLimit(11), 0u);
    EXPECT_EQ(camsWork()->previewActive, 1);
    f32 a[4], b[4];   // x, y, z and a spare
    sprGetPos(camsWork()->arc[0], a);
    camsPreviewStep(0);
    sprGetPos(camsWork()->arc[0], b);
    EXPECT_NE(a[0], b[0]) << "the arc turns";
    camsClose(0);
    EXPECT_EQ(memGetLimit(11), full) << "open again once the screen has gone";
}

TEST_F(InMatch, ThePreviewArcSpansItsAngles) {
    f32 pts[3][2];
    const f32 centre[2] = {10.0f, 20.0f};
    // Angles are 65536ths of a turn with 0 pointing up the screen: a quarter turn left gives 10 -
    // 50 = -40, straight up 20 - 50 = -30, a quarter right 10 + 50 = 60.
    camsArc(pts, -16384, 16384, 3, 50.0f, centre);
    EXPECT_NEAR(pts[0][0], -40.0f, 1e-3);
    EXPECT_NEAR(pts[1][0], 10.0f, 1e-3);
    EXPECT_NEAR(pts[1][1], -30.0f, 1e-3);
    EXPECT_NEAR(pts[2][0], 60.0f, 1e-3);
}

}  // namespace

namespace {

TEST(StrategyButton, DefaultsRecordKeysAndRefusedBits) {
    // Without a record the fixed table answers: bits 8, 16 and 20 give buttons 0, 12 and 5, while
    // -1 and 28, just outside the range, give -1.
    struct { int bit; int button; } defaults[] = {{0, 0}, {7, 7}, {8, 0}, {16, 12}, {19, 15}, {20, 5}, {27, 12}, {28, -1}, {-1, -1}};
    for (auto c : defaults) EXPECT_EQ(ldpStrategyButton(nullptr, c.bit), c.button) << c.bit;
    u8 record[31] = {};
    for (int k = 0; k < 16; ++k) record[15 + k] = 0xff;
    // Byte 15 + k names the bit that key k stands for, so the search for bit 9 finds key 12.
    record[15 + 12] = 9;   // row 1, column 4: the key whose default bit is 16
    record[15 + 2] = 20;   // bits outside 8-19 are not searched
    EXPECT_EQ(ldpStrategyButton(record, 9), 12);
    EXPECT_EQ(ldpStrategyButton(record, 10), 10) << "not assigned: its own button";
    EXPECT_EQ(ldpStrategyButton(record, 20), 5);
    EXPECT_EQ(keyFunctionButton(record, 9), 12);
}

}  // namespace


namespace {

TEST(PanelTexts, HoldLimits) {
    // The limit is the value less 30 but at least 1: 90 gives 60, 31 gives 1 and 20 also gives 1.
    // Zero and negative values pass through unchanged.
    struct { s32 value, limit; } cases[] = {{20, 1}, {30, 1}, {31, 1}, {90, 60}, {0, 0}, {-5, -5}};
    for (auto c : cases) EXPECT_EQ(ldpHoldLimit(c.value), c.limit) << c.value;
}

TEST(PanelTexts, CupRoundsOfSixteenEntrants) {
    // Sixteen entrants make four rounds. Counting back from the final, rounds 4, 3 and 2 give
    // entries 2, 3 and 4, and round 1 gives 6.
    struct { s32 round, entry; } cases[] = {{3, 3}, {2, 4}, {4, 2}, {1, 6}};
    for (auto c : cases) EXPECT_EQ(ldpKnockoutRound(c.round, 16, 0), c.entry) << c.round;
    EXPECT_EQ(ldpKnockoutRound(2, 16, 1), 5);
    EXPECT_EQ(ldpKnockoutRound(1, 2, 0), 2) << "two entrants: one round, the final";
}

TEST(PanelTexts, CardNumbersClampAndCellsFit) {
    char b[16];
    cardNumberText(1234, 999, true, b, sizeof b);
    EXPECT_STREQ(b, "999");
    cardNumberText(-1500, 999, true, b, sizeof b);
    EXPECT_STREQ(b, "-999");
    // Padded to the width of the limit: two digits for 99.
    cardNumberText(7, 99, true, b, sizeof b);
    EXPECT_STREQ(b, " 7");
    cardCellText("W", "D", false, b);
    EXPECT_STREQ(b, "W") << "one leg: the first mark only";
    cardCellText(nullptr, nullptr, false, b);
    EXPECT_STREQ(b, " ");
    cardCellText("W", "D", true, b);
    EXPECT_STREQ(b, "W D");
    // A missing second mark is written as two spaces after the separator.
    cardCellText("W", nullptr, true, b);
    EXPECT_STREQ(b, "W   ");
    // Seven letters of two bytes and the separator fill 15 bytes, and the terminator takes the
    // sixteenth, so the next letter is left out.
    cardCellText("ééééééé", "ü", true, b);   // 14 bytes, then the second leg no longer fits whole
    EXPECT_STREQ(b, "ééééééé ");
    cardCellText("abcdefghijklmnoé", nullptr, false, b);
    EXPECT_STREQ(b, "abcdefghijklmno") << "cut before the character, not inside it";
}

TEST(PanelTexts, SquadRowsSkipUnlistedEmptyAndBadSlots) {
    u8 order[23], listed[32] = {}, empty[32] = {};
    for (int i = 0; i < 23; ++i) order[i] = u8(i);
    for (int s = 0; s < 18; ++s) listed[s] = 1;
    empty[4] = 1;
    empty[9] = 1;
    // 40 and 32 lie outside the 32 entries of both tables, so they must be passed over before a
    // table is read.
    order[5] = 40;
    order[6] = 32;
    u32 out[23];
    // Of the first 18 rows, 4 and 9 are empty and 5 and 6 out of range, which leaves 14; the list
    // closes up, so index 4 holds slot 7.
    const u32 n = ldpSquadAvailable(order, 18, listed, empty, out);
    EXPECT_EQ(n, 14u);
    EXPECT_EQ(out[4], 7u) << "4 empty, 5 and 6 out of the squad";
    EXPECT_EQ(std::min<u32>(11, n), 11u) << "eleven rows of fourteen";
}

// The follow target's line takes the disc's text only as a typed format: a
// text asking for a string and a write-back shows the number alone.
TEST_F(InMatch, TheTargetLineNeverTakesTheDiscTextAsAPrintfFormat) {
    // The bar only ends the number's format: it is dropped, and text after it is kept, so the
    // second case shows 4P.
    struct { const char* text; const char* shown; } cases[] = {
        {"%s%n", "4"}, {"%1$d|P", "4P"}, {"Player %1$d|", "Player 4"}, {"%s%s%s%s", "4"}};
    u32 file = 0x30100;
    for (auto c : cases) {
        const auto msgs = msgw::writeMessages({{0x6c, {{4, 0, c.text}}}}, false);
        void* m = memAllocAny(u32(msgs.size()));
        std::memcpy(m, msgs.data(), msgs.size());
        ASSERT_EQ(msgBuildTable(file, m, u32(msgs.size()), memGetCurrentHeap()), 1);
        char line[64];
        // The target counts from 0 and is shown from 1, hence 3 appears as 4.
        camsTargetText(3, line, sizeof line);
        EXPECT_STREQ(line, c.shown) << c.text;
        // Each round builds its table under the same file id, so the last one has to go first.
        msgUnload(file);
    }
}

// How many camera types are offered: 14 on input port bit 6, in the career on
// block A's camera flag (not on a stored type of 12 or more), online with
// type 12 or 13 while the ad hoc session allows it; otherwise 4.
TEST_F(InMatch, TheCameraTypeCountFollowsPortCareerFlagAndOnlinePermission) {
    u8* blockA = mem::ptr(moderig::blockAAddr());
    std::memset(blockA, 0, kModeBlockASize);
    // All four block pointers are emptied before the first is set, so the career flag can only be
    // found in block A.
    for (int w = 0; w < 4; ++w) moderig::setWord(moderig::areaBase(5) + kModeBlockAPointersOffset + 8 * w, 0);
    moderig::setWord(moderig::areaBase(5) + kModeBlockAPointersOffset, moderig::blockAAddr());
    struct Case {
        const char* what;
        u32 port;
        u8 mode, flag, type;
        s8 kind;
        int eight;
        // `envBit` counts with eight members and `word` without; the last two rows set one against
        // the other.
        u32 envBit, word;
        s32 count;
    } cases[] = {
        {"port bit 6", 1u << 6, 0, 0, 0, 0, 0, 0, 0, 14},
        {"nothing", 0, 0, 0, 12, 0, 0, 0, 1, 4},
        {"career with the flag", 0, GAME_MODE_CAREER, 1, 0, 0, 0, 0, 0, 14},
        {"career with type 12, no flag", 0, GAME_MODE_CAREER, 0, 12, 0, 0, 0, 0, 4},
        {"online kind 16, type 12, word 1", 0, 0, 0, 12, 16, 0, 0, 1, 14},
        {"online kind 16, type 13, word 0", 0, 0, 0, 13, 16, 0, 0, 0, 4},
        {"online kind 16, type 3, word 1", 0, 0, 0, 3, 16, 0, 0, 1, 4},
        {"offline kind, type 12, word 1", 0, 0, 0, 12, 2, 0, 0, 1, 4},
        {"eight members with the bit", 0, 0, 0, 12, 16, 1, 1, 0, 14},
        {"eight members without it", 0, 0, 0, 12, 16, 1, 0, 1, 4},
    };
    for (const Case& c : cases) {
        // Each row writes all of the inputs, so none carries over from the row before.
        gpioSetPort(c.port);
        gwbGet()->gameMode = c.mode;
        mdaSetRecByte525(c.flag);
        pauseState()->cameraType = s8(c.type);
        pauseState()->menuKind = c.kind;
        am_set_eight_members(c.eight);
        adhocEnvSetWord(kEnvCameraWord, c.envBit);
        am_set_camera_permission(c.word);
        EXPECT_EQ(camsTypeCount(), c.count) << c.what;
    }
    // With the further types allowed, the type moves only between 12 and 13.
    gpioSetPort(0);
    pauseState()->menuKind = 16;
    am_set_eight_members(0);
    am_set_camera_permission(1);
    pauseState()->cameraType = 12;
    camsOpen(0);
    camsStep(1);
    EXPECT_EQ(pauseState()->cameraType, 13);
    camsStep(1);
    EXPECT_EQ(pauseState()->cameraType, 12);
    camsClose(0);
    am_set_camera_permission(0);
    adhocEnvSetWord(kEnvCameraWord, 0);
    gwbGet()->gameMode = 0;
    pauseState()->menuKind = -1;
}

// An online pause with the ends swapped shows the two users the other way
// round: the network library's names and side values are exchanged, its
// panels set to 3 and the lobby view to 2; closing gives them back (panels
// 2, view 1). Unswapped ends or a result screen exchange nothing.
TEST_F(InMatch, TheOnlinePauseExchangesTheUsersWhileTheEndsAreSwappedAndGivesThemBack) {
    using Calls = std::vector<std::string>;
    onlSetOnline(1);
    run().endsSwapped = 1;
    run().resultActive = 0;
    nloPauseViewReset("Ann", "Bob", 7, 9);
    // Filled when the pause opens and read when it closes, so both calls get the same one.
    PauseSavedView v{};
    PauseScreenSwitch(1, &v);
    EXPECT_EQ(pauseState()->namesSwapped, 1);
    EXPECT_EQ(nloPauseViewCalls(), (Calls{"left Bob", "right Ann", "sideA 9", "sideB 7", "panel 0 3", "panel 1 3", "view 2"}));
    EXPECT_STREQ(nloUserName(0), "Bob");
    nloPauseViewCalls().clear();
    PauseScreenSwitch(0, &v);
    EXPECT_EQ(pauseState()->namesSwapped, 0);
    EXPECT_EQ(nloPauseViewCalls(), (Calls{"left Ann", "right Bob", "sideA 7", "sideB 9", "panel 0 2", "panel 1 2", "view 1"}));
    EXPECT_EQ(nloSideValueA(), 7);
    EXPECT_EQ(nloLobbyView(), 1);

    // In the second row the ends are swapped but a result is showing; either condition alone stops
    // the exchange.
    struct { const char* what; u8 ends, result; } none[] = {{"ends as they were", 0, 0}, {"a result screen", 1, 1}};
    for (auto c : none) {
        run().endsSwapped = c.ends;
        run().resultActive = c.result;
        nloPauseViewReset("Ann", "Bob", 7, 9);
        PauseScreenSwitch(1, &v);
        PauseScreenSwitch(0, &v);
        EXPECT_TRUE(nloPauseViewCalls().empty()) << c.what;
        EXPECT_EQ(pauseState()->namesSwapped, 0) << c.what;
    }
    run().resultActive = 0;
    run().endsSwapped = 0;
    onlSetOnline(0);
}

}  // namespace
