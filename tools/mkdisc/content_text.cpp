// Fonts and message tables: glyphs rasterised from the system's free fonts,
// texts invented for the sample disc. Members are packed files, as the loader
// expects.
#include "disc.h"
#include "font_writer.h"
#include "packed_writer.h"

#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr const char* kLatinFace = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr const char* kLatinBold = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
constexpr const char* kCjkFace = "/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf";

struct Language {
    int id;
    u32 tableIndex;   // the language message table's file index in its text archive
    // Greek's table is read under Spanish's index: the program resolves Greek
    // through the system language, which is never Greek. 0: none.
    u32 resolvedIndex;
    const char* pressStart;
    const char* welcome;
};
// The disc's languages: Italian, Spanish, Portuguese, Greek.
const Language kLanguages[] = {
    {3, 0x28, 0, "Premi START", "Benvenuto nel calcio"},
    {4, 0x2F, 0, "Pulsa START", "Bienvenido al fútbol"},
    {10, 0x2D, 0, "Prima START", "Bem-vindo ao futebol"},
    {13, 0x27, 0x2F, "Πάτησε START", "Καλώς ήρθες στο ποδόσφαιρο"},
};

// The title block 0x2a0: the program's name, the start line, a welcome line
// and the names of the languages (the Japanese one in its own script).
std::string titleSource(const Language& l) {
    return std::string("[block 0x2a0]\n") +
           "0 = QAL 2010 Football\n"
           "1 = " + l.pressStart + "\n"
           "2 = " + l.welcome + "\n"
           "3/1 = {i:ja} " + l.pressStart + "\n"
           "4 = Italiano, Español, Português, Ελληνικά, 日本語\n"
           "5 = ようこそ。サッカーの世界へ！\n";
}

// The boot list: the button-guide icons and the number separators.
const char* const kBootSource =
    "[block 0x67]\n"
    "4 = {i:ja}\n18 = {i:jb}\n19 = {i:jc}\n20 = {i:jd}\n21 = {i:je}\n22 = {i:jf}\n23 = {i:jg}\n"
    "24 = {i:jh}\n25 = {i:ji}\n26 = {i:jj}\n43 = {i:jk}\n44 = {i:jl}\n45 = {i:jm}\n46 = {i:jn}\n49 = {i:jo}\n"
    "[block 0x6c]\n3 = ---\n4 = Follow: player %d\n25 = Press {i:ja} to go on.\n35 = Enter\n40 = Help\n41 = Back\n48 = Details\n58 = Change\n202 = ,\n203 = .\n"
    "56 = Off\n132 = Leave without keeping the changes?\n";

// The boot list with the language's number separators (thousands, decimal).
std::string bootSource(int language) {
    std::string s = kBootSource;
    const std::string plain = "202 = ,\n203 = .\n";
    const size_t at = s.find(plain);
    if (at != std::string::npos) s.replace(at, plain.size(), std::string("202 = ") + mkdisc::thousandsOf(language) +
                                                                 "\n203 = " + mkdisc::decimalOf(language) + "\n");
    return s;
}

void addCodepoints(std::set<u32>& out, const std::string& s) {
    for (size_t i = 0; i < s.size();) {
        unsigned char b = u8(s[i]);
        int n = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
        u32 cp = n == 1 ? b : b & (0x7F >> n);
        for (int k = 1; k < n && i + size_t(k) < s.size(); ++k) cp = cp << 6 | (u8(s[i + size_t(k)]) & 0x3F);
        out.insert(cp);
        i += size_t(n);
    }
}

std::vector<u32> range(u32 a, u32 b) {
    std::vector<u32> v;
    for (u32 c = a; c <= b; ++c) v.push_back(c);
    return v;
}

std::vector<u8> face(const char* path, int px, int levels, const std::vector<u32>& cps, bool icons, int tables) {
    fontw::FontIn f;
    f.greyLevels = levels;
    // 16-level faces are drawn outlined and shadowed too: they ink with the body's 8 levels.
    f.inkLevels = levels == 16 ? 8 : 0;
    f.palette = levels == 16 ? fontw::inkPalette(8) : fontw::greyPalette(levels);
    f.tables = tables;
    std::string err;
    if (!fontw::rasterise(f, path, px, cps, &err)) throw std::runtime_error("sample fonts: " + err);
    if (icons) fontw::addIcons(f);
    return packw::packZlib(fontw::writeFont(f));
}

void addText(mkdisc::Disc& disc) {
    // Latin: the menu font (16 levels, icons included) and a large 256-level face.
    std::vector<u32> latin = range(0x20, 0x7E);
    for (u32 c : range(0xA0, 0xFF)) latin.push_back(c);
    for (u32 c : range(0x100, 0x17F)) latin.push_back(c);
    for (u32 c : range(0x386, 0x3CE)) latin.push_back(c);   // Greek, capitals with accents too
    latin.push_back(0x2122);
    disc.add(mkdisc::kCommonText, 0x3C, face(kLatinFace, 13, 16, latin, true, 6), "vqm.fnt");   // font 23
    const std::vector<u8> large = face(kLatinBold, 22, 256, range(0x20, 0x7E), false, 2);
    disc.add(mkdisc::kCommonText, 0x26B, large, "vql.fnt");   // 24
    disc.add(mkdisc::kCommonText, 0x253, large, "cll.fnt");   // 33, the large face of the second set
    // Font 25 holds only the icons, which other faces borrow.
    {
        fontw::FontIn f;
        f.greyLevels = 16;
        f.palette = fontw::greyPalette(16);
        f.lineHeight = 16;
        fontw::addIcons(f);
        disc.add(mkdisc::kCommonText, 0x3B, packw::packZlib(fontw::writeFont(f)), "vqb.fnt");
    }
    // The CJK fallback faces: kana, CJK punctuation, full-width forms and the
    // ideographs the sample texts and the replacement table use.
    std::set<u32> cjk;
    for (u32 c : range(0x3000, 0x30FF)) cjk.insert(c);
    for (u32 c : range(0xFF01, 0xFF5E)) cjk.insert(c);
    for (const auto& l : kLanguages) addCodepoints(cjk, titleSource(l));
    addCodepoints(cjk, "左右方向キー類比操作桿控制器按鈕");
    std::vector<u32> cjkList;
    for (u32 c : cjk)
        if (c >= 0x2E80) cjkList.push_back(c);
    std::vector<u8> cjkFont = face(kCjkFace, 13, 16, cjkList, false, 8);
    disc.add(mkdisc::kCommonText, 0x26C, cjkFont, "jaj.fnt");   // font 34
    disc.add(mkdisc::kCommonText, 0x26D, cjkFont, "kok.fnt");   // 35
    disc.add(mkdisc::kCommonText, 0x26E, cjkFont, "zhh.fnt");   // 36

    // Messages in each language's text archive: the boot list (slot 1), the
    // language message table of the language, and the fall-back slot 34.
    for (const auto& l : kLanguages) {
        const std::string a = mkdisc::textArchiveOf(l.id);
        if (a.empty()) continue;
        // Its blocks 0x6c and 0xc8 outlive it in the loader (or come back
        // with it): they carry the wireless set-up's texts and the options'
        // help lines as the other files do.
        disc.add(a, 0x01, mkdisc::messageFile(bootSource(l.id), l.id, {0x6c, 0xc8}), "msgboot.bin");
        disc.add(a, l.tableIndex, mkdisc::messageFile(titleSource(l)), "msglang.bin");
        if (l.resolvedIndex) disc.add(a, l.resolvedIndex, mkdisc::messageFile(titleSource(l)), "msglangresolved.bin");
        if (l.tableIndex != 0x24) disc.add(a, 0x24, mkdisc::messageFile(titleSource(l)), "msgcommon.bin");
    }
}

}  // namespace

MKDISC_CONTENT(text, addText);
