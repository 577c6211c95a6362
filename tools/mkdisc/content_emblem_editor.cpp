// The emblem editor's textures (file 0x1CF00 in the common text archive): an
// invented 8-bit 64 x 64 emblem to start painting from and a 16 x 16 swatch
// with one pixel per palette entry; the edit screen's layout (0x1CF01: the
// title, the tool's name and its help line) and, in each language's text
// archive, its texts (member 0xCF02, message block 0xcf).
#include "disc.h"

#include "font_writer.h"
#include "gfx2d_writer.h"
#include "layout_writer.h"
#include "packed_writer.h"
#include "texture_writer.h"

#include <stdexcept>
#include <string>

namespace {

// Draws a starter shield and a colour swatch in memory, wraps both as textures with one shared
// palette, and stores them in the common archive together with a layout built from text. The
// strings then go separately into each language's own archive: a language's row is turned into
// message source, parsed into blocks, written and packed. Layout and strings meet only through
// message numbers, so the block and entry numbers in both have to agree. The layout or a text
// source failing to parse stops the work with an exception.
constexpr u32 kFileIndex = 0xCF00;
constexpr u32 kEmblemTex = 0xCF13, kSwatchTex = 0xCF14;
constexpr u32 kLayoutIndex = 0xCF01, kTextIndex = 0xCF02;
// Names are numbered from entry 1 and help lines from entry 32, so more than 31 tools would make
// the two ranges overlap. With 18 tools they fill 1-18 and 32-49.
constexpr int kTools = 18;

// Text boxes 0-2 show messages 0xcf0000 (the title), 0xcf0001 + tool (its
// name) and 0xcf0020 + tool (its help line); the page sets the tool's two.
const char* const kLayout =
    "layout\nfont vqm\n"
    "scene 0 0 40\n"
    "text 0 0 -234 -132 150 18 13565952\n"
    "text 1 0 -234 -112 150 18 13565953\n"
    "text 2 0 -234 -92 150 48 13565984\n"
    "anim 0 0:1\nend\n";

// One language's strings, with names[i] and help[i] describing the same tool. A row with too few
// strings still compiles but leaves null pointers at the end, which source() must not append to a
// std::string.
struct Texts {
    int language;
    const char* title;
    const char* names[kTools];
    const char* help[kTools];   // what the cross does with the tool
};

// Italian, Spanish, Portuguese, Greek.
const Texts kTexts[] = {
    {3, "Modifica stemma",
     {"Penna", "Linea", "Ellisse piena", "Riempimento", "Rettangolo", "Rettangolo pieno", "Ellisse", "Selezione",
      "Copia", "Sposta", "Ribalta orizzontale", "Ribalta verticale", "Quarto di giro", "Scorri", "Cancella",
      "Sfumatura", "Sostituisci colore", "Compatta tavolozza"},
     {"tieni CROCE per dipingere", "CROCE fissa i due estremi", "CROCE fissa due angoli", "CROCE riempie l'area",
      "CROCE fissa due angoli", "CROCE fissa due angoli", "CROCE fissa due angoli", "CROCE fissa due angoli",
      "CROCE prende, CROCE posa", "CROCE prende, CROCE posa", "CROCE ribalta la selezione",
      "CROCE ribalta la selezione", "CROCE ruota la selezione", "tieni CROCE e usa le frecce",
      "CROCE cancella la selezione", "CROCE sul primo e sull'ultimo colore", "CROCE mette il colore della penna",
      "CROCE ordina la tavolozza"}},
    {4, "Editar escudo",
     {"Lápiz", "Línea", "Elipse rellena", "Relleno", "Rectángulo", "Rectángulo relleno", "Elipse", "Selección",
      "Copiar", "Mover", "Voltear horizontal", "Voltear vertical", "Cuarto de vuelta", "Desplazar", "Borrar",
      "Degradado", "Reemplazar color", "Compactar paleta"},
     {"mantén CRUZ para pintar", "CRUZ fija los dos extremos", "CRUZ fija dos esquinas", "CRUZ rellena la zona",
      "CRUZ fija dos esquinas", "CRUZ fija dos esquinas", "CRUZ fija dos esquinas", "CRUZ fija dos esquinas",
      "CRUZ toma, CRUZ suelta", "CRUZ toma, CRUZ suelta", "CRUZ voltea la selección", "CRUZ voltea la selección",
      "CRUZ gira la selección", "mantén CRUZ y usa las flechas", "CRUZ borra la selección",
      "CRUZ en el primer y el último color", "CRUZ pone el color del lápiz", "CRUZ ordena la paleta"}},
    {10, "Editar emblema",
     {"Caneta", "Linha", "Elipse cheia", "Preencher", "Retângulo", "Retângulo cheio", "Elipse", "Seleção",
      "Copiar", "Mover", "Virar na horizontal", "Virar na vertical", "Quarto de volta", "Deslocar", "Apagar",
      "Degradê", "Substituir cor", "Compactar paleta"},
     {"segura CRUZ para pintar", "CRUZ marca as duas pontas", "CRUZ marca dois cantos", "CRUZ preenche a área",
      "CRUZ marca dois cantos", "CRUZ marca dois cantos", "CRUZ marca dois cantos", "CRUZ marca dois cantos",
      "CRUZ pega, CRUZ larga", "CRUZ pega, CRUZ larga", "CRUZ vira a seleção", "CRUZ vira a seleção",
      "CRUZ gira a seleção", "segura CRUZ e usa as setas", "CRUZ apaga a seleção",
      "CRUZ na primeira e na última cor", "CRUZ põe a cor da caneta", "CRUZ ordena a paleta"}},
    {13, "Επεξεργασία εμβλήματος",
     {"Πένα", "Γραμμή", "Γεμάτη έλλειψη", "Γέμισμα", "Ορθογώνιο", "Γεμάτο ορθογώνιο", "Ελλειψη", "Επιλογή",
      "Αντιγραφή", "Μετακίνηση", "Οριζόντια αναστροφή", "Κάθετη αναστροφή", "Τέταρτο στροφής", "Κύλιση",
      "Καθαρισμός", "Διαβάθμιση", "Αντικατάσταση χρώματος", "Συμπίεση παλέτας"},
     {"κράτα ΣΤΑΥΡΟ για ζωγραφική", "ΣΤΑΥΡΟΣ: τα δύο άκρα", "ΣΤΑΥΡΟΣ: δύο γωνίες", "ΣΤΑΥΡΟΣ: γέμισμα",
      "ΣΤΑΥΡΟΣ: δύο γωνίες", "ΣΤΑΥΡΟΣ: δύο γωνίες", "ΣΤΑΥΡΟΣ: δύο γωνίες", "ΣΤΑΥΡΟΣ: δύο γωνίες",
      "ΣΤΑΥΡΟΣ: πάρε, ΣΤΑΥΡΟΣ: άφησε", "ΣΤΑΥΡΟΣ: πάρε, ΣΤΑΥΡΟΣ: άφησε", "ΣΤΑΥΡΟΣ: αναστροφή",
      "ΣΤΑΥΡΟΣ: αναστροφή", "ΣΤΑΥΡΟΣ: στροφή", "κράτα ΣΤΑΥΡΟ και τα βέλη", "ΣΤΑΥΡΟΣ: καθαρισμός",
      "ΣΤΑΥΡΟΣ: πρώτο και τελευταίο χρώμα", "ΣΤΑΥΡΟΣ: το χρώμα της πένας", "ΣΤΑΥΡΟΣ: ταξινόμηση παλέτας"}},
};

// The help line names the tool before what the cross does with it.
std::string source(const Texts& t) {
    // Builds the text that msgw::parseSource reads: one block header, then one "entry = text" line
    // per message. For Italian, tool 0 gives "1 = Penna" and "32 = Penna: tieni CROCE per
    // dipingere".
    std::string s = std::string("[block 0xcf]\n0 = ") + t.title + "\n";
    for (int i = 0; i < kTools; ++i) s += std::to_string(1 + i) + " = " + t.names[i] + "\n";
    for (int i = 0; i < kTools; ++i)
        s += std::to_string(32 + i) + " = " + t.names[i] + ": " + t.help[i] + "\n";
    return s;
}

// A quartered shield: red and white quarters inside a navy rim, with a gold
// band across; the rest of the palette a spread of colours to paint with.
std::vector<u8> palette() {
    // 256 entries of four bytes. The first six are chosen by hand because emblem() refers to them
    // by number; the order of entries 0-4 can't change without changing the shield.
    std::vector<u8> p(1024);
    static const u8 kFirst[6][4] = {{0, 0, 0, 0},       {20, 40, 120, 255}, {200, 30, 40, 255},
                                    {240, 240, 240, 255}, {230, 180, 40, 255}, {30, 140, 60, 255}};
    for (int i = 0; i < 6; ++i)
        for (int c = 0; c < 4; ++c) p[size_t(4 * i + c)] = kFirst[i][c];
    // The products wrap at 256 when cut to a byte, which scatters the colours: entry 6 becomes
    // 222, 34, 62. The multipliers are odd, so no two of these entries come out the same.
    for (int i = 6; i < 256; ++i) {
        p[size_t(4 * i)] = u8(i * 37);
        p[size_t(4 * i + 1)] = u8(i * 91);
        p[size_t(4 * i + 2)] = u8(i * 53);
        p[size_t(4 * i + 3)] = 255;
    }
    return p;
}

// Returns one palette index per pixel, row by row from the top.
std::vector<u8> emblem() {
    std::vector<u8> px(64 * 64);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            // dx is the distance from the vertical middle, 0 in both columns 31 and 32, which
            // keeps the outline symmetric. Below row 44 the taper takes one and a half pixels per
            // row off each side, rounded down: 25 at row 61.
            const int dx = x < 32 ? 31 - x : x - 32, taper = y > 44 ? (y - 44) * 3 / 2 : 0;
            // Rows 2-61 belong to the shield. Down to row 44 it spans columns 2-61; at row 61 only
            // dx 0-4 is left, columns 27-36.
            const bool in = y >= 2 && y < 62 && dx < 30 - taper;
            // The rim is the top three rows and the outer three pixels on each side; subtracting
            // the same taper as the outline keeps that width constant down the slope.
            const bool rim = in && (y < 5 || dx >= 27 - taper);
            const bool band = y >= 28 && y < 34;
            // The order of the tests matters: the rim comes before the band, so the gold stops at
            // the navy edge. Top left and bottom right get red, the other two quarters white. The
            // quarters change at row 31, hidden under the band in rows 28-33.
            px[size_t(y * 64 + x)] = u8(!in ? 0 : rim ? 1 : band ? 4 : ((x < 32) == (y < 31)) ? 2 : 3);
        }
    return px;
}

// Makes a square 8-bit texture with a single level. The caller has to pass side * side pixels,
// here 4096 for the emblem and 256 for the swatch.
std::vector<u8> record(u32 id, int side, std::vector<u8> pixels) {
    texw::Record r;
    r.id = id;
    r.kind = texw::kT8;
    r.w = r.h = side;
    r.levels = {std::move(pixels)};
    // Both textures get the same palette, so a swatch pixel shows exactly the colour that its
    // index has in the emblem.
    r.clut = palette();
    return texw::recordBytes(r);
}

void addEmblemEditor(mkdisc::Disc& disc) {
    std::vector<u8> swatch(256);
    // Pixel i holds index i, so an entry's place follows from its number: entry 37 is at column 5,
    // row 2.
    for (int i = 0; i < 256; ++i) swatch[size_t(i)] = u8(i);
    disc.add(mkdisc::kCommonText, kFileIndex,
             packw::packZlib(g2dw::textureFile({{record(kEmblemTex, 64, emblem()), "emd_emblem"},
                                                {record(kSwatchTex, 16, swatch), "emd_swatch"}})),
             "emblemedit.bin");
    std::string err;
    const auto layout = lytw::layoutsFromText(kLayout, &err);
    // Only layout[0] is stored, so the text must yield exactly one layout; an empty result must
    // not reach the index below.
    if (layout.size() != 1) throw std::runtime_error("emblem editor layout: " + err);
    disc.add(mkdisc::kCommonText, kLayoutIndex, packw::packZlib(layout[0]), "emblemeditlyt.bin");
    for (int language : disc.languages()) {
        const std::string a = mkdisc::textArchiveOf(language);
        const Texts* t = nullptr;
        for (const Texts& x : kTexts)
            if (x.language == language) t = &x;
        // A language without an archive or without a row in kTexts is passed over silently and
        // gets no text file from here.
        if (a.empty() || !t) continue;
        std::vector<msgw::Block> blocks;
        if (!msgw::parseSource(source(*t), &blocks, &err)) throw std::runtime_error("emblem editor texts: " + err);
        disc.add(a, kTextIndex, packw::packZlib(msgw::writeMessages(blocks)), "msgemblemedit.bin");
    }
}

}  // namespace

// addEmblemEditor is local to this file through the unnamed namespace, so it has to be named to
// the macro here.
MKDISC_CONTENT(emblem_editor, addEmblemEditor);
