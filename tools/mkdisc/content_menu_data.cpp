// The main menu's shared data: its language pictures (texture slots 280 and
// 312, the four title variants 282-288 and the late slots), the backdrops
// the set-up screens' background kinds draw (pictures 20230, 20300, 20301 of
// slot 312), and its layouts (the background layout 66712, the header's
// picture-style layout 65600, the late layouts).
// The late layouts carry nothing of their own yet: the menu screens draw with
// the sample screen's parts.
#include "disc.h"
#include "backdrop_art.h"
#include "gfx2d_samples.h"
#include "gfx2d_writer.h"
#include "menu_screen_samples.h"
#include "packed_writer.h"
#include "texture_writer.h"

#include "gfx2d/texture_names.h"

#include <string>
#include <vector>

namespace {

u32 rgba(u32 r, u32 g, u32 b, u32 a = 255) { return r | g << 8 | b << 16 | a << 24; }

// Language texture slot s is member 0x33 + s of every language's text archive.
constexpr u32 texMember(u32 slot) { return 0x33 + slot; }

// Backdrops of the picture kinds 9 and 10.
u32 backdropB(int x, int) { return x < 226 ? rgba(70, 24, 24) : rgba(110, 40, 36); }
u32 backdropC(int x, int y) { return ((x >> 5) + (y >> 5)) & 1 ? rgba(20, 70, 40) : rgba(30, 90, 52); }
u32 tile(int x, int y) { return x < 2 || y < 2 ? rgba(240, 240, 240) : rgba(90, 110, 150); }
// The title backdrop: a night-blue field under a gold band.
u32 title(int, int y) { return y >= 48 && y < 60 ? rgba(230, 180, 40) : rgba(16, 28, 72); }
// The header's bar for its picture styles: deep teal with a gold edge below.
u32 headerBar(int, int y) { return y < 28 ? rgba(16, 96, 104) : rgba(230, 180, 40); }

// The set-up screens' pitch (background kind 6): a pitch under an evening
// light in sixteen colours, over 452 x 256 of the texture as the kind shows it.
u32 menuPitchAt(int x, int y, int, int) { return x < 452 ? artw::menuPitch(x, y, 452, 256) : artw::menuPitch(451, y, 452, 256); }
// The main menu's backdrop (picture 20563 under the pane of background kind
// 8): the same pitch at a quarter of the size, stretched over the screen, so
// that it leaves the menu's heap room for the clubs page's kits.
u32 menuPitchWhole(int x, int y, int w, int h) { return artw::menuPitch(x, y, w, h); }
g2dw::TexFileMember menuBackdrop(u32 id, u32 (*at)(int, int, int, int), int w, int h) {
    texw::Record r;
    texw::fromPicture(artw::indexedPicture(at, w, h, 16), texw::kT4, id, 0, &r);
    const char* name = txhBuiltinName(id);
    return {texw::recordBytes(r), name ? name : ""};
}

std::vector<u8> file(const std::vector<g2dw::TexFileMember>& m) { return packw::packZlib(g2dw::textureFile(m)); }

// Named pictures: the menu keeps their files packed and makes a picture as it is shown.
g2dw::TexFileMember rec(u32 id, int kind, int w, int h, u32 (*at)(int, int)) {
    const char* name = txhBuiltinName(id);
    return {g2dw::sampleTextureRecord(id, kind, w, h, at), name ? name : ""};
}

void addMenuData(mkdisc::Disc& disc) {
    // slot 280: the menu's twenty small pictures
    std::vector<g2dw::TexFileMember> small;
    for (u32 id = 20574; id <= 20593; ++id) small.push_back(rec(id, texw::kT4, 32, 32, tile));
    const std::vector<u8> pictures280 = file(small);
    // slot 312: two menu pictures, the main menu's backdrop and the three
    // backdrops of the picture kinds (452 x 256 of a 512 x 256 texture)
    const std::vector<u8> pictures312 = file({rec(20073, texw::kT4, 128, 32, headerBar), rec(20008, texw::kT4, 32, 32, tile),
                                              menuBackdrop(20563, menuPitchWhole, 256, 128),
                                              menuBackdrop(20230, menuPitchAt, 512, 256),
                                              rec(20300, texw::kT4, 512, 256, backdropB),
                                              rec(20301, texw::kT4, 512, 256, backdropC)});
    // the title picture of each variant, a backdrop at half size
    const std::vector<u8> titlePicture = file({rec(20595, texw::kT4, 256, 128, title)});
    // the late slots: one small picture each
    const u32 lateSlots[5] = {310, 13, 311, 309, 304};
    std::vector<std::vector<u8>> late;
    for (u32 i = 0; i < 5; ++i) late.push_back(file({{g2dw::sampleTextureRecord(0x2EE00 + i, texw::kT4, 16, 16, tile), ""}}));
    for (int language : disc.languages()) {
        const std::string a = mkdisc::textArchiveOf(language);
        if (a.empty()) continue;
        disc.add(a, texMember(280), pictures280, "texmenu280.bin");
        disc.add(a, texMember(312), pictures312, "texmenu312.bin");
        for (u32 slot : {282u, 284u, 286u, 288u})
            disc.add(a, texMember(slot), titlePicture, "textitle" + std::to_string(slot) + ".bin");
        for (u32 i = 0; i < 5; ++i)
            disc.add(a, texMember(lateSlots[i]), late[i], "texmenu" + std::to_string(lateSlots[i]) + ".bin");
    }
    // Layouts: the background kind 8's (part 1 the backdrop picture over the
    // whole screen, behind the menus) and the menu's late layouts.
    const std::vector<u8> empty = packw::packZlib(lytw::oneLayout("layout\nscene 0 0 0\nanim 0 0:1\nend\n"));
    const std::vector<u8> back8 = packw::packZlib(lytw::oneLayout(
        std::string("layout\ntexture ") + txhBuiltinName(20563) +
        "\nscene 0 0 15000\nscene 0 0 15000\nquad 0 -240 -136 480 272 0 0 4096 4096\nanim 0 0:1\nanim 1 1:1\nend\n"));
    disc.add(mkdisc::kCommonText, 66712 & 0xffff, back8, "mnback8.bin");
    // The header's layout of its picture styles (3-8): animation 0 the title's
    // text box, 1 the full bar, 2 a shorter bar; drawn with picture 20073.
    const std::vector<u8> headerAB = packw::packZlib(lytw::oneLayout(
        "layout\ntexture mn_header\nfont vqs\nscene 0 0 30\ntext 0 0 -224 -130 320 24\n"
        "scene 0 0 40\nquad 0 -240 -136 480 34 0 0 4096 4096\nscene 0 0 40\nquad 0 -240 -136 320 34 0 0 4096 4096\n"
        "anim 0 0:1\nanim 0 1:1\nanim 0 2:1\nend\n"));
    disc.add(mkdisc::kCommonText, 65600 & 0xffff, headerAB, "mnheaderab.bin");
    for (u32 id : {66539u, 66676u, 66529u, 66666u, 66658u})
        disc.add(mkdisc::kCommonText, id & 0xffff, empty, "mndata" + std::to_string(id) + ".bin");
}

}  // namespace

MKDISC_CONTENT(menu_data, addMenuData);
