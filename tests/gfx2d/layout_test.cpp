// Layout files, resources, instances and attachments.
#include "g2d_rig.h"

#include "gfx2d/font.h"
#include "gfx2d/layout.h"
#include "gfx2d/sprite.h"
#include "gfx2d/tex_create.h"
#include "layout_samples.h"
#include "layout_writer.h"
#include "packed_writer.h"
#include "text_rig.h"
#include "gfx2d/message_files.h"
#include "gfx2d/text_object.h"
#include "runtime/heap.h"

#include <cstring>
#include <vector>

namespace {

using g2d::Rig;

// A layout file laid down field by field from the format's tables.
struct Fixture {
    // The buffer is 0x100 bytes of zeros, so a field that the constructor doesn't write reads as
    // 0. The second animation block at 0xF0 stays zero this way, and the strings and arrays have
    // to end before offset 0x100.
    std::vector<u8> b = std::vector<u8>(0x100, 0);
    void w8(u32 at, u8 v) { b[at] = v; }
    // Little-endian, low byte first. The value arrives as a u32, so negative numbers are cast to
    // u16 by the caller: -32 becomes 0xFFE0 and is stored as E0 FF.
    void w16(u32 at, u32 v) { b[at] = u8(v), b[at + 1] = u8(v >> 8); }
    void w32(u32 at, u32 v) { w16(at, v), w16(at + 2, v >> 16); }
    void str(u32 at, const char* s) { memcpy(&b[at], s, strlen(s) + 1); }
    Fixture() {
        // header: texture, scene, animation and font tables
        w32(0x00, 0x10), w32(0x04, 0x18), w32(0x08, 0x20), w32(0x0C, 0x28);
        // Each table is a count followed by the offset of an array, and that array holds further
        // offsets. The scene table at 0x18 says 1 entry at 0x34, and the word at 0x34 says that
        // the scene starts at 0x50.
        w32(0x10, 1), w32(0x14, 0x30);
        w32(0x18, 1), w32(0x1C, 0x34);
        w32(0x20, 1), w32(0x24, 0x38);
        w32(0x28, 2), w32(0x2C, 0x3C);
        w32(0x30, 0x44);
        w32(0x34, 0x50);
        w32(0x38, 0xDC);
        w32(0x3C, 0x48), w32(0x40, 0x4C);
        str(0x44, "tx");
        str(0x48, "vqm");
        str(0x4C, "zzz");
        // scene: 1 part, 1 text box, 1 anchor at (1, -2) pixels, z -16
        w8(0x50, 1), w8(0x51, 1), w8(0x52, 1);
        // x and y are in sixteenths of a pixel, so 16 and -32 mean 1 and -2. z isn't scaled: -16
        // is later added as it is in the anchor depth.
        w16(0x54, 16), w16(0x56, u16(-32)), w16(0x58, u16(-16));
        w32(0x5C, 0x68), w32(0x60, 0x70), w32(0x64, 0x88);
        w32(0x68, 0x98);
        // text box 5: font slot 1, centred, shrink, middle; 10 x 4 pixels at (2, 3)
        w8(0x71, 1), w8(0x72, 0x19);
        w16(0x74, 32), w16(0x76, 48), w16(0x78, 4), w16(0x7A, 160), w16(0x7C, 64);
        w8(0x7E, 1), w8(0x7F, 3), w16(0x80, 5), w32(0x84, 0x02A00001);
        // anchor 9 at (4, 5) pixels, z 0, 8 x 6 pixels
        w16(0x8A, 9), w16(0x8C, 64), w16(0x8E, 80), w16(0x92, 128), w16(0x94, 96);
        // part: no back-face test, no vertex colours, slot 0, 4 vertices
        w8(0x9B, 0), w16(0x9C, 4);
        for (u32 i = 0; i < 4; ++i) w8(0x9E + i, 128);
        // Positions take 4 vertices of 6 bytes, 0xB4 up to 0xCC, and the uvs 4 pairs of 4 bytes,
        // 0xCC up to 0xDC, so the arrays and the animation follow each other without a gap. 0x1234
        // isn't an offset into this 0x100-byte file; it is accepted because the part has no vertex
        // colours.
        w32(0xA8, 0xB4), w32(0xAC, 0xCC), w32(0xB0, 0x1234);
        const s16 pos[4][3] = {{0, 0, 0}, {320, 0, 0}, {0, 320, 0}, {320, 320, 0}};
        for (u32 i = 0; i < 4; ++i)
            for (u32 k = 0; k < 3; ++k) w16(0xB4 + 6 * i + 2 * k, u16(pos[i][k]));
        const s16 uv[4][2] = {{0, 0}, {4096, 0}, {0, 4096}, {4096, 4096}};
        for (u32 i = 0; i < 4; ++i) w16(0xCC + 4 * i, u16(uv[i][0])), w16(0xCE + 4 * i, u16(uv[i][1]));
        // animation: 2 frames, stop at the end
        w16(0xDC, 2), w8(0xDE, 1), w32(0xE0, 0xE8), w32(0xE4, 0xF0);
        // A frame entry is a scene index and a duration: both frames show scene 0, the first for 3
        // ticks and the second for 5.
        w16(0xE8, 0), w16(0xEA, 3), w16(0xEC, 0), w16(0xEE, 5);
    }
};

// Copies the bytes into a block of their own because registration relocates the file in place. The
// Fixture's vector therefore stays unrelocated and can be registered again under another key.
void* onHeap(const std::vector<u8>& bytes) {
    void* p = memAllocAny(u32(bytes.size()));
    memcpy(p, bytes.data(), bytes.size());
    return p;
}

// Relocated files keep addresses in their 32-bit offset fields. These two helpers convert between
// such a field and a pointer, which only works while the block's address fits in 32 bits.
template <class T> T* ptrAt(u32 a) { return reinterpret_cast<T*>(uintptr_t(a)); }
u32 addr(const void* p) { return u32(uintptr_t(p)); }

// The font table is filled before a test registers a layout, because font names are resolved to
// ids during registration. The lists and the text palette are reset so that no test starts with
// what an earlier one set.
struct Layouts : Rig {
    void SetUp() override {
        Rig::SetUp();
        fontInitTable(kFontDefCount, fontDefinitionTable());
        lytResetLists();
        lytSetTextPalette(0, nullptr);
    }
    void TearDown() override {
        while (lytFirst()) lytUnload(lytFirst()->key);
        Rig::TearDown();
    }
    static LayoutRes* reg(u32 key, const std::vector<u8>& bytes) {
        return lytRegister(key, onHeap(bytes), u32(bytes.size()), memGetCurrentHeap());
    }
};

TEST_F(Layouts, AFixtureRelocatesInPlaceAndBindsItsNames) {
    // The texture has to exist under the name "tx" before the layout is registered, since that is
    // when the slot is bound. UnboundNamesLeaveEmptySlotsUntilARebind covers the opposite order.
    TexHandle* tex = g2d::namedTexture(21500, "tx", 16, 0xff0000ffu);
    Fixture f;
    LayoutRes* l = reg(0x10100, f.b);
    ASSERT_NE(l, nullptr);
    const u32 base = addr(l->data);
    EXPECT_EQ(lytFind(0x10100), l);
    // After relocation a field holds the block's base address plus the offset from the file, so
    // each expected value below is base plus the number that Fixture wrote.
    EXPECT_EQ(addr(l->scenes), base + 0x18);
    LayoutScene* s = lytGetScene(l, 0);
    EXPECT_EQ(addr(s), base + 0x50);
    EXPECT_EQ(s->texts, base + 0x70);
    EXPECT_EQ(s->anchors, base + 0x88);
    // The parts field leads to an array of part addresses, and both levels have been relocated:
    // the array lies at 0x68 and its only entry leads to 0x98.
    auto* part = ptrAt<LayoutPart>(ptrAt<u32>(s->parts)[0]);
    EXPECT_EQ(addr(part), base + 0x98);
    EXPECT_EQ(part->positions, base + 0xB4);
    EXPECT_EQ(part->uvs, base + 0xCC);
    EXPECT_EQ(part->colours, 0x1234u);   // no vertex colours: stored as it is
    EXPECT_EQ(lytGetAnim(l, 0)->second, base + 0xF0);
    // A second pass changes nothing.
    std::vector<u8> before(l->data, l->data + f.b.size());
    lytRelocate(l->data);
    EXPECT_EQ(0, memcmp(before.data(), l->data, before.size()));
    // Names: the texture slot holds the handle, fonts resolve or give 0.
    EXPECT_EQ(l->slots[0].id, 21500u);
    EXPECT_EQ(txhDeref(l->slots[0].ref), tex);
    EXPECT_EQ(l->fontIds[0], fontIdByName("vqm"));
    EXPECT_NE(l->fontIds[0], 0);
    EXPECT_EQ(l->fontIds[1], 0);
    // Slots, animations and frames are looked up within their counts.
    EXPECT_EQ(lytSetTextureSlot(l, 1, tex), 0);
    EXPECT_EQ(lytSetTextureSlot(l, 0, tex), 1);
    EXPECT_EQ(lytGetAnimCount(l), 1);
    EXPECT_EQ(lytGetAnim(l, 1), nullptr);
    EXPECT_EQ(lytGetAnim(l, -1), nullptr);
    EXPECT_EQ(lytGetFrameEntry(l, 0, 1)->duration, 5);
    EXPECT_EQ(lytGetFrameEntry(l, 0, 2), nullptr);
    // 0x8000 as an s16 is -32768. A lookup that compared only against the upper bound would let it
    // through and read in front of the array.
    EXPECT_EQ(lytGetFrameEntry(l, 0, s16(0x8000)), nullptr);
    // A second registration of the key is refused.
    EXPECT_EQ(reg(0x10100, f.b), nullptr);
}

TEST_F(Layouts, UnboundNamesLeaveEmptySlotsUntilARebind) {
    Fixture f;
    LayoutRes* l = reg(0x10101, f.b);
    ASSERT_NE(l, nullptr);
    // A name without a texture doesn't make registration fail. The slot stays at id 0 with a
    // reference that gives null, until a rebind looks the name up again.
    EXPECT_EQ(l->slots[0].id, 0u);
    EXPECT_EQ(txhDeref(l->slots[0].ref), nullptr);
    TexHandle* tex = g2d::namedTexture(21501, "tx", 16, 0xff00ff00u);
    lytRebindAllTextures();
    EXPECT_EQ(txhDeref(l->slots[0].ref), tex);
}

TEST_F(Layouts, EmptyTablesGiveNullSlotsAndFonts) {
    std::vector<u8> b(0x30, 0);
    // The four table offsets are 0x10, 0x18, 0x20 and 0x28, each leading to a zero count and a
    // zero array offset. The last pair ends at 0x30, exactly the file's size, and one byte per
    // offset is enough as the values stay below 256.
    for (u32 i = 0; i < 4; ++i) b[4 * i] = u8(0x10 + 8 * i);
    LayoutRes* l = reg(0x10102, b);
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->slots, nullptr);
    EXPECT_EQ(l->fontIds, nullptr);
    // Instances can be made from a layout without animations. Their anim is null, and setting
    // visibility and updating still have to work.
    LayoutInst* inst = lytNewInstManual(l);
    EXPECT_EQ(inst->anim, nullptr);
    lytSetVisible(inst, 1);
    lytUpdateDraw(inst);
    EXPECT_EQ(rqLayerCount(0), 0);   // no animation: never enqueued
    lytFreeInst(inst);
}

TEST_F(Layouts, DamagedFilesAreRefusedBeforeRelocation) {
    // Each case overwrites one field of an otherwise valid Fixture, width bits wide. For example,
    // a vertex count of 0x400 at 0x9C would need 0x1800 bytes of positions from 0xB4 on, in a file
    // of 0x100 bytes.
    struct Case {
        const char* what;
        u32 at;
        u32 value;
        int width;
    } cases[] = {
        {"scene table beyond the file", 0x04, 0x1000, 32},
        {"scene count beyond the file", 0x18, 0x4000000, 32},
        {"texture name offset outside", 0x30, 0xFFFF, 32},
        {"part array offset misaligned", 0x5C, 0x69, 32},
        {"vertex count past the end", 0x9C, 0x400, 16},
        {"frame naming a missing scene", 0xE8, 1, 16},
        {"frame array past the end", 0xDC, 0x100, 16},
        {"anchor count past the end", 0x52, 0xF0, 8},
        {"zero offset with entries", 0x14, 0, 32},
    };
    for (const Case& c : cases) {
        Fixture f;
        if (c.width == 32) f.w32(c.at, c.value);
        else if (c.width == 16) f.w16(c.at, c.value);
        else f.w8(c.at, u8(c.value));
        EXPECT_EQ(lytCheck(f.b.data(), u32(f.b.size())), 0) << c.what;
        // Registration gets its own copy of the same damaged bytes. Comparing the block afterwards
        // shows that the check ran to its end before relocation wrote an address, since a
        // half-relocated block could no longer be used as a file.
        void* block = onHeap(f.b);
        EXPECT_EQ(lytRegister(0x10103, block, u32(f.b.size()), memGetCurrentHeap()), nullptr) << c.what;
        EXPECT_EQ(0, memcmp(block, f.b.data(), f.b.size())) << c.what << ": nothing written";
        // A refused block still belongs to the caller, so it is freed here.
        memFree(block);
    }
    Fixture f;
    EXPECT_EQ(lytCheck(f.b.data(), 0xF0), 0);   // cut short of the second block
    // The undamaged file passes, which ties the refusals above to the changed field or the
    // shortened size.
    EXPECT_EQ(lytCheck(f.b.data(), u32(f.b.size())), 1);
}

TEST_F(Layouts, GroupMembersRegisterUnderTheirKeys) {
    Fixture f;
    // Four copies of the same file become members 0 to 3. A member's key is its index in the top
    // byte over the group's key, so member 3 of 0x10045 is 0x03010045.
    std::vector<std::vector<u8>> members(4, f.b);
    const auto group = lytw::layoutGroupFile(members);
    lytRegisterGroup(0x10045, onHeap(group), u32(group.size()), memGetCurrentHeap());
    LayoutRes* m3 = lytFind(3u << 24 | 0x10045);
    ASSERT_NE(m3, nullptr);
    EXPECT_EQ(m3->grouped, 1);
    lytUnload(3u << 24 | 0x10045);   // members go with their group only
    EXPECT_EQ(lytFind(3u << 24 | 0x10045), m3);
    // The group is unloaded while member 3 still has an instance, so unloading has to cope with
    // live instances.
    lytNewInst(m3);
    lytUnloadGroup(0x10045);
    for (u32 n = 0; n < 4; ++n) EXPECT_EQ(lytFind(n << 24 | 0x10045), nullptr);
    EXPECT_EQ(lytFindGroup(0x10045), nullptr);

    // The text description of the disc's group.
    std::string error;
    const auto layouts = lytw::layoutsFromText(lytw::sampleLayoutGroupText(), &error);
    ASSERT_EQ(layouts.size(), 2u) << error;
    const auto text = lytw::layoutGroupFromText(lytw::sampleLayoutGroupText(), &error);
    lytRegisterGroup(0x10F32, onHeap(text), u32(text.size()), memGetCurrentHeap());
    LayoutRes* b = lytFind(1u << 24 | 0x10F32);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(lytGetSceneCount(b), 2u);
    EXPECT_EQ(lytGetFrameEntry(b, 0, 1)->scene, 1);
    EXPECT_EQ(lytGetAnim(b, 0)->endMode, 1);
    // The quad stands outside a scene, so parsing returns no layouts at all and the error names
    // the line, counted from 1.
    EXPECT_TRUE(lytw::layoutsFromText("layout\nquad 0 0 0 1 1\nend\n", &error).empty());
    EXPECT_NE(error.find("line 2"), std::string::npos);
    lytUnloadGroup(0x10F32);
}

// Three frames of duration 0 advance once per update while playing.
LayoutRes* threeFrames(u8 endMode) {
    lytw::Layout l;
    // The frames name scenes 0, 1 and 2, and a frame naming a missing scene is refused, so three
    // empty scenes are needed.
    for (int i = 0; i < 3; ++i) l.scenes.push_back({});
    l.anims.push_back({endMode, {{0, 0}, {1, 0}, {2, 0}}});
    // A key that is already registered is refused, and the layouts made here stay registered until
    // TearDown. Each call therefore takes the next key.
    static u32 key = 0x10200;
    const auto bytes = lytw::layoutFile(l);
    return lytRegister(key++, onHeap(bytes), u32(bytes.size()), memGetCurrentHeap());
}

TEST_F(Layouts, FrameSteppingByEndModeAndDirection) {
    // End mode 0 wraps around and keeps playing, while end mode 1 stays on the last frame in the
    // direction of play and ends in state 0. Direction 0 counts up, 1 counts down, and 7 leaves
    // the frame where it is. Going down from 2 with end mode 0 gives 1, 0, then 2 again.
    struct Case {
        u8 endMode;
        u8 dir;
        s16 start;
        int frames[5];
        int stateAfter;
    } cases[] = {
        {0, 0, 0, {1, 2, 0, 1, 2}, 2},
        {1, 0, 0, {1, 2, 2, 2, 2}, 0},
        {0, 1, 2, {1, 0, 2, 1, 0}, 2},
        {1, 1, 2, {1, 0, 0, 0, 0}, 0},
        {0, 7, 1, {1, 1, 1, 1, 1}, 2},
    };
    for (const Case& c : cases) {
        LayoutInst* inst = lytNewInstManual(threeFrames(c.endMode));
        lytSetFrame(inst, c.start);
        lytSetVisible(inst, 1);
        lytSetPlayState(inst, 2);
        lytSetPlayDir(inst, c.dir);
        for (int i = 0; i < 5; ++i) {
            lytUpdate(inst);
            EXPECT_EQ(lytGetFrameIndex(inst), c.frames[i]) << int(c.endMode) << "/" << int(c.dir) << " step " << i;
        }
        EXPECT_EQ(lytGetPlayState(inst), c.stateAfter);
        lytFreeInst(inst);
    }
}

TEST_F(Layouts, DurationsHoldFramesAndStateTwoRestartsThem) {
    Fixture f;
    LayoutRes* l = reg(0x10104, f.b);
    LayoutInst* inst = lytNewInstManual(l);
    lytSetVisible(inst, 1);
    lytSetPlayState(inst, 2);
    for (int i = 0; i < 3; ++i) lytUpdate(inst);   // ticks 0, 1, 2: duration 3 not reached
    EXPECT_EQ(lytGetFrameIndex(inst), 0);
    // Setting state 2 again counts as a change even though the instance is already playing.
    // Without the restart, the first of the next three updates would reach duration 3 and step to
    // frame 1; with it, only the fourth update does.
    lytSetPlayState(inst, 2);   // restarts the frame's duration
    for (int i = 0; i < 3; ++i) lytUpdate(inst);
    EXPECT_EQ(lytGetFrameIndex(inst), 0);
    lytUpdate(inst);
    EXPECT_EQ(lytGetFrameIndex(inst), 1);
    lytSetPlayState(inst, 1);   // held
    for (int i = 0; i < 10; ++i) lytUpdate(inst);
    EXPECT_EQ(lytGetFrameIndex(inst), 1);
    // Invisible: no step and no queueing.
    lytSetVisible(inst, 0);
    lytUpdateDraw(inst);
    EXPECT_EQ(rqLayerCount(0), 0);
    // Null instances answer their defaults.
    EXPECT_EQ(lytGetPlayState(nullptr), 3);
    EXPECT_EQ(lytGetLayer(nullptr), 5);
    const f32 sz[4] = {1, 1, 5, 1};
    // The flag is cleared by hand, so its value afterwards depends on lytSetScale alone.
    inst->dirty = 0;
    lytSetScale(inst, sz);
    EXPECT_EQ(inst->dirty, 0);   // only sz changed
    lytFreeInst(inst);
}

TEST_F(Layouts, RectanglesAndAttachmentsFollowTheInstance) {
    Fixture f;
    LayoutRes* l = reg(0x10105, f.b);
    // Both layouts come from the same bytes but are separate resources, so the child's instances
    // are counted apart from the owner's.
    LayoutRes* childLayout = reg(0x10106, f.b);
    LayoutInst* inst = lytNewInstManual(l);
    lytSetVisible(inst, 1);
    const f32 p0[4] = {10, 20, 100, 0};
    lytSetPos(inst, p0);
    EXPECT_EQ(lytGetTextAlign(inst, 5), 1);
    // Unknown box ids give defaults instead of failing: 4 for the alignment and -1 for the message
    // id.
    EXPECT_EQ(lytGetTextAlign(inst, 6), 4);
    EXPECT_EQ(lytGetTextMsgId(inst, 5), s32(0x02A00001));
    EXPECT_EQ(lytGetTextMsgId(inst, 6), -1);
    EXPECT_EQ(lytGetTextFont(inst, 5), 0);   // slot 1 names "zzz"
    f32 r[4];
    ASSERT_NE(lytGetTextRect(inst, 5, r), nullptr);
    // The text rectangle is relative to the layout: x is the box's own 2, although the instance
    // stands at 10. The anchor rectangle below does include the instance and scene positions.
    EXPECT_EQ(r[0], 2.0f);
    EXPECT_EQ(r[2], 10.0f);
    ASSERT_NE(lytGetAnchorRect(inst, r, 0x10009), nullptr);   // low 16 bits name the anchor
    EXPECT_EQ(r[0], 10 + 1 + 4.0f);
    EXPECT_EQ(r[1], 20 - 2 + 5.0f);
    EXPECT_EQ(r[2], 8.0f);
    EXPECT_EQ(lytGetAnchorDepth(inst, 9), 84.0f);   // 100 - 16 + 0
    // Unlike lytGetAnchorRect, lytFindPart compares the whole id, so 0x10009 doesn't find anchor
    // 9. Kind 2 selects anchors.
    EXPECT_EQ(lytFindPart(inst, 2, 0x10009), nullptr);

    LayoutAttach* child = lytAttachChild(inst, childLayout, 9);
    LayoutAttach* sprites = lytAttachSprites(inst, 9);
    ASSERT_NE(child, nullptr);
    ASSERT_NE(sprites, nullptr);
    // The layout has no anchor 8, so nothing is attached.
    EXPECT_EQ(lytAttachSprites(inst, 8), nullptr);
    Sprite* stretched = lytAttachSpritesAdd(sprites);
    lytUpdate(inst);
    auto* c = static_cast<LayoutInst*>(child->object);
    // The objects are placed at the anchor: 10 + 1 + 4 = 15 across, 20 - 2 + 5 = 23 down, and
    // depth 100 - 16 + 0 = 84.
    EXPECT_EQ(c->pos[0], 15.0f);
    EXPECT_EQ(c->pos[1], 23.0f);
    EXPECT_EQ(c->pos[2], 84.0f);
    EXPECT_EQ(stretched->pos[0], 15.0f);
    EXPECT_EQ(stretched->corners[3][0], 8.0f);   // the anchor's width
    EXPECT_EQ(stretched->corners[3][1], 6.0f);
    // The instance moves; the objects follow on its next update.
    const f32 p1[4] = {-30, 0, 100, 0};
    lytSetPos(inst, p1);
    lytUpdate(inst);
    // The same sums with the new position: -30 + 1 + 4 = -25 and 0 - 2 + 5 = 3.
    EXPECT_EQ(c->pos[0], -25.0f);
    EXPECT_EQ(c->pos[1], 3.0f);
    EXPECT_EQ(stretched->pos[0], -25.0f);
    EXPECT_EQ(childLayout->instCount, 1);
    // Freeing the owner leaves nothing attached and frees the child.
    lytFreeInst(inst);
    EXPECT_EQ(childLayout->instCount, 0);
    EXPECT_EQ(l->instCount, 0);
}

TEST_F(Layouts, AFrameChangeDropsAttachmentsWhoseRectangleIsGone) {
    const auto bytes = lytw::sampleMenuLayout();
    LayoutRes* l = reg(lytw::kSampleMenuLayout, bytes);
    ASSERT_NE(l, nullptr);
    LayoutInst* inst = lytNewInstManual(l);
    LayoutAttach* keep = lytAttachChild(inst, l, lytw::kMenuIconAnchor);
    LayoutAttach* gone = lytAttachChild(inst, l, lytw::kMenuSideAnchor);
    ASSERT_NE(keep, nullptr);
    ASSERT_NE(gone, nullptr);
    // The layout is attached to itself, so the owner and its two children all count as instances
    // of the same resource.
    EXPECT_EQ(l->instCount, 3);
    // Attachments are sorted out inside lytSetFrame, without waiting for an update. An anchor
    // found again in the new scene has its rect pointer moved to that scene's entry; otherwise the
    // attachment is freed with its object, so gone is dangling from here on.
    lytSetFrame(inst, 1);   // scene 1 has no side anchor
    EXPECT_EQ(inst->attachCount, 1);
    EXPECT_EQ(inst->firstAttach, keep);
    EXPECT_EQ(keep->rect, lytFindPart(inst, 2, lytw::kMenuIconAnchor));
    EXPECT_EQ(l->instCount, 2);
    // Unloading the layout frees its instances with their attachments.
    lytUnload(lytw::kSampleMenuLayout);
    EXPECT_EQ(lytFind(lytw::kSampleMenuLayout), nullptr);
}

TEST_F(Layouts, SpriteAttachmentsKeepTheirSizeOnRequestAndEmptyOnesStayIdle) {
    Fixture f;
    LayoutInst* inst = lytNewInstManual(reg(0x10107, f.b));
    lytSetVisible(inst, 1);
    LayoutAttach* a = lytAttachSprites(inst, 9);
    lytUpdate(inst);
    EXPECT_EQ(a->dirty, 0xff);   // empty: not updated, the byte as copied
    // With flag 1 the sprite keeps the rectangle set below, 3 by 2, instead of being stretched to
    // the anchor's 8 by 6. Its position still follows the anchor.
    lytAttachSetFlags(a, 1);
    Sprite* s = lytAttachSpritesAdd(a);
    const f32 rect[4] = {0, 0, 3, 2};
    sprSetRect(s, rect);
    // The instance hasn't moved since the last update, so the test raises the flag itself to have
    // the attachments placed again.
    inst->dirty = 1;
    lytUpdate(inst);
    EXPECT_EQ(s->corners[3][0], 3.0f);
    EXPECT_EQ(s->pos[0], 5.0f);
    lytFreeInst(inst);
}

TEST_F(Layouts, TextBoxesTakeTheirPaletteColoursAndEdges) {
    fontSysInit(0);
    fontInitTable(kFontDefCount, fontDefinitionTable());
    ASSERT_TRUE(textrig::attachFont(23, textrig::boxFont({'A', 'B'}, 6, 10)));
    lytw::Layout l;
    l.fonts = {"vqm"};
    lytw::Scene s;
    // {font slot, flags, x, y, z, w, h, edge mode, colour index, id}
    s.texts.push_back({0, 0x19, 0, 0, 0, 160, 160, 1, 0, 1, 0});
    s.texts.push_back({0, 0, 0, 0, 0, 160, 160, 1, 1, 2, 0});
    s.texts.push_back({0, 0, 0, 0, 0, 160, 160, 1, 12, 3, 0});
    s.texts.push_back({0, 0, 0, 0, 0, 160, 160, 0, 1, 4, 0});
    s.texts.push_back({0, 0, 0, 0, 0, 160, 160, 0, 12, 5, 0});
    l.scenes.push_back(s);
    l.anims.push_back({0, {{0, 1}}});
    LayoutInst* inst = lytNewInstManual(reg(0x10108, lytw::layoutFile(l)));
    u8 palette[12][4] = {{0, 0, 0, 255}, {200, 10, 10, 255}};
    // Entries 2 to 11 are opaque red, so the palette holds no white. The white expected for index
    // 12 can only come from a default and not from a neighbouring entry.
    for (int i = 2; i < 12; ++i) palette[i][0] = palette[i][3] = 255;
    lytSetTextPalette(12, palette);
    struct Case {
        u32 box;
        u8 body[4];
        u8 edge[4];
    } cases[] = {
        {1, {0, 0, 0, 255}, {255, 255, 255, 255}},       // black body: white edge
        {2, {200, 10, 10, 255}, {0, 0, 0, 255}},
        {3, {255, 255, 255, 255}, {0, 0, 0, 255}},       // index 12 is past the palette
    };
    for (const Case& c : cases) {
        LayoutAttach* a = lytAttachText(inst, c.box, "AB");
        ASSERT_NE(a, nullptr) << c.box;
        auto* t = static_cast<TextObj*>(a->object);
        EXPECT_EQ(t->edgeMode, 1) << c.box;
        // In edge mode 1, edgeColours holds the body colour in its first four bytes and the edge
        // colour in the next four. The edge is black unless the body itself is black.
        EXPECT_EQ(0, memcmp(t->edgeColours, c.body, 4)) << c.box;
        EXPECT_EQ(0, memcmp(t->edgeColours + 4, c.edge, 4)) << c.box;
    }
    u8 colour[4];
    txtGetColor(static_cast<TextObj*>(lytAttachText(inst, 4, "A")->object), colour);
    EXPECT_EQ(0, memcmp(colour, palette[1], 4));
    txtGetColor(static_cast<TextObj*>(lytAttachText(inst, 5, "A")->object), colour);
    const u8 white[4] = {255, 255, 255, 255};
    EXPECT_EQ(0, memcmp(colour, white, 4)) << "the text object's own default";
    // firstAttach is still box 1 after five attachments, so new ones go to the end of the list.
    // Box 1 is the one with flags 0x19.
    auto* first = static_cast<TextObj*>(inst->firstAttach->object);
    EXPECT_EQ(first->hAlign, 0x11);   // centred, shrink to fit
    EXPECT_EQ(first->vAlign, 1);
    EXPECT_EQ(first->boxWidth, 10.0f);
    EXPECT_EQ(lytAttachText(inst, 9, "A"), nullptr);
    // The failed attachment to the unknown box 9 isn't counted.
    EXPECT_EQ(inst->attachCount, 5);
    lytFreeInst(inst);
    lytSetTextPalette(0, nullptr);
}

TEST_F(Layouts, MessageTextsFallBackToTheirShortFormWhenTooWide) {
    fontSysInit(0);
    fontInitTable(kFontDefCount, fontDefinitionTable());
    ASSERT_TRUE(textrig::attachFont(23, textrig::boxFont({'A', 'B'}, 6, 10)));
    const auto file = msgw::writeMessages(
        {{0x42, {{1, 2, "AAAAAAAAAA"}, {2, 0, "B"}, {3, 2, "A"}, {5, 9, "AAAAAAAAAAAA"}}}});
    void* block = memAllocAny(u32(file.size()));
    memcpy(block, file.data(), file.size());
    ASSERT_EQ(msgBuildTable(0x30010, block, u32(file.size()), memGetCurrentHeap()), 1);
    const MsgTable* table = msgFindTable(0x30010);
    lytw::Layout l;
    l.fonts = {"vqm"};
    lytw::Scene s;
    // A message id is the block id in the high 16 bits and the entry id in the low 16 bits. Entry
    // 0x77 doesn't exist, so box 4 gets no text.
    const u32 msgs[4] = {0x420001, 0x420003, 0x420005, 0x420077};
    for (u16 i = 0; i < 4; ++i) s.texts.push_back({0, 0, 0, 0, 0, 160, 160, 0, 0, u16(i + 1), msgs[i]});
    l.scenes.push_back(s);
    l.anims.push_back({0, {{0, 1}}});
    LayoutInst* inst = lytNewInstManual(reg(0x10109, lytw::layoutFile(l)));
    // Attaches the message named by the box and returns the string that was really chosen, or null
    // when nothing was attached.
    auto text = [&](u32 box) {
        LayoutAttach* a = lytAttachMsgText(inst, table, box);
        return a ? txtGetString(static_cast<TextObj*>(a->object)) : nullptr;
    };
    EXPECT_STREQ(text(1), "B") << "60 pixels in a 10-pixel box";
    EXPECT_STREQ(text(2), "A") << "narrow enough";
    // Twelve letters of 6 pixels make 72, too wide for the box, but without a short form to fall
    // back on the full text is kept.
    EXPECT_STREQ(text(3), "AAAAAAAAAAAA") << "no short form in the table";
    EXPECT_EQ(text(4), nullptr);
    EXPECT_EQ(lytAttachMsgText(inst, nullptr, 1), nullptr);
    lytFreeInst(inst);
    msgUnload(0x30010);
}

}  // namespace
