#include "phrase_writer.h"
#include "phrase_lines.h"

#include "commentary/context.h"
#include "commentary/phrase_data.h"
#include "overlay_image.h"
#include "overlays/common/standin.h"
#include "runtime/overlay.h"

#include <cstring>
#include <map>

namespace phw {

namespace {

const std::vector<SampleLanguage> kLanguages = {
    {3, "it",
     {"E si comincia", "Partita iniziata", "Si parte", "ecco", "Che occasione", "Che momento",
      "Attenzione", "Calcio d'inizio"},
     {"zero", "uno", "due", "tre", "quattro", "cinque", "sei", "sette", "otto", "nove", "dieci", "undici", "dodici",
      "tredici", "quattordici", "quindici", "sedici", "diciassette", "diciotto", "diciannove", "venti"}},
    {4, "es",
     {"Empieza el partido", "Comienza el juego", "Arrancamos", "ahi", "Que ocasion", "Que momento",
      "Atencion", "Saque inicial"},
     {"cero", "uno", "dos", "tres", "cuatro", "cinco", "seis", "siete", "ocho", "nueve", "diez", "once", "doce",
      "trece", "catorce", "quince", "dieciseis", "diecisiete", "dieciocho", "diecinueve", "veinte"}},
    {10, "pt",
     {"Comeca o jogo", "Bola rolando", "Vamos la", "la", "Que chance", "Que momento", "Atencao",
      "Pontape inicial"},
     {"zero", "um", "dois", "tres", "quatro", "cinco", "seis", "sete", "oito", "nove", "dez", "onze", "doze",
      "treze", "catorze", "quinze", "dezesseis", "dezessete", "dezoito", "dezenove", "vinte"}},
    {13, "nl",
     {"De wedstrijd begint", "Daar gaan we", "De bal rolt", "daar", "Wat een kans", "Wat een moment",
      "Opgelet", "De aftrap"},
     {"nul", "een", "twee", "drie", "vier", "vijf", "zes", "zeven", "acht", "negen", "tien", "elf", "twaalf",
      "dertien", "veertien", "vijftien", "zestien", "zeventien", "achttien", "negentien", "twintig"}},
};

void put16(std::vector<u8>& d, u32 off, u16 v) { std::memcpy(&d[off], &v, 2); }
void put32(std::vector<u8>& d, u32 off, u32 v) { std::memcpy(&d[off], &v, 4); }

// Nodes and items appended to a data part that starts at `base`.
struct Trees {
    std::vector<u8>& d;
    u32 base;
    u32 take(u32 n) {
        const u32 off = u32(d.size());
        d.resize(off + ((n + 3) & ~3u), 0);
        return off;
    }
    u32 addr(u32 off) const { return base + off; }
    static u32 control(u32 kind, u32 mode, u32 cond = 8191) {
        return 3u /* both speeds */ | mode << 5 | cond << 10 | kind << 23 | 7u << 26;
    }
    u32 item(u32 word, u32 p1, u32 main, s16 gapA = 150, s16 gapB = 150) {
        const u32 o = take(16);
        put32(d, o, word | 0xc);
        put32(d, o + 4, p1 << 5 | 100u << 12);
        put16(d, o + 8, u16(gapA));
        put16(d, o + 10, u16(gapB));
        put32(d, o + 12, main);
        return addr(o);
    }
    u32 node(u32 ctl, const std::vector<u32>& kids, u8 chance = 100) {
        const u32 arr = take(4 * u32(kids.size()));
        for (u32 i = 0; i < kids.size(); ++i) put32(d, arr + 4 * i, kids[i]);
        const u32 o = take(20);
        put16(d, o, 300);       // first gap
        put16(d, o + 2, 200);   // and its range
        put16(d, o + 4, 100);   // final lead
        d[o + 14] = chance;
        d[o + 15] = u8(kids.size());
        put32(d, o + 8, ctl);
        put32(d, o + 16, addr(arr));
        return addr(o);
    }
};

// The sample trees of set 0, their roots at the indices the event table names.
void sampleTrees(std::vector<u8>& d, u32 dataAddr, u32 rootAddr) {
    Trees t{d, dataAddr};
    const u32 p = kPhraseFirst;
    const u32 order2 = 2u << 4, order1 = 1u << 4;
    const u32 nameOfHolder = 2u << 6 | 1u << 10 | 1u << 15;   // variable 1: name, who 1, the ball holder
    std::map<u32, u32> roots;
    // Event 0: the cut. Bit 0 says the commentator still has lines to go; it
    // then empties the voice queue but for the phrase being spoken, so that the
    // line said next is heard next. It speaks while he speaks: that is its use.
    const u32 stopSpeech = 3u << 24;   // main-sample operation 3: voice command 14
    roots[0] = t.node(Trees::control(1, 1, 0) | kPnNoWait, {t.item(order2, 100, stopSpeech)});
    // Event 1: the ball holder's name, then "has the ball".
    roots[1] = t.node(Trees::control(1, 2), {t.item(order1 | nameOfHolder, 100, p + 3)});
    // The match lines: the first branch whose bit is set says its line, else the last one.
    const u32 nameOfScorer = 2u << 6 | 1u << 10 | 14u << 15;   // variable 1: name, who 1, the goal's scorer
    for (const EventLines& e : eventLines()) {
        std::vector<u32> kids;
        auto say = [&](u32 line, u32 cond) {
            const u32 sample = lineSample(line);
            std::vector<u32> items;
            if (e.named) items.push_back(t.item(order1 | nameOfScorer, 100, sample));
            else items.push_back(t.item(order2, 100, sample));
            kids.push_back(t.node(Trees::control(1, 2, cond) | (e.urgent ? kPnNoWait : 0u), items));
        };
        for (const auto& [bit, line] : e.branches) say(line, u32(bit));
        if (e.otherwise != kNoLine) say(e.otherwise, 8191);
        roots[e.event] = t.node(Trees::control(2, 4) | (e.urgent ? kPnNoWait : 0u), kids, e.chance);
    }
    // Event 26: a warning, then the kick-off line.
    roots[26] = t.node(Trees::control(1, 10), {t.item(order2, 100, p + 6), t.item(order2, 100, p + 7)});
    for (const auto& [event, node] : roots) {
        const u8 index = cmtEventTreeIndex(event, 0);
        if (index != kNoTree) put32(d, rootAddr - dataAddr + 4u * index, node);
    }
}

}  // namespace

const std::vector<SampleLanguage>& sampleLanguages() { return kLanguages; }

const SampleLanguage* sampleLanguage(u32 language) {
    for (const SampleLanguage& l : kLanguages)
        if (l.language == language) return &l;
    return nullptr;
}

bool isPhraseImage(const StandIn& s) { return s.area == kPhraseArea && std::strncmp(s.name, "realcondition", 13) == 0; }

std::vector<u8> phraseImageBuild(const StandIn& s) {
    std::vector<u8> img = stiImageBuild(s);
    if (!isPhraseImage(s)) return img;
    const SampleLanguage* lang = nullptr;
    for (const SampleLanguage& l : kLanguages)
        if (cmtPhraseLanguage(l.language).overlay == s.overlay) lang = &l;
    if (!lang) return img;
    // Replace the data part: the stand-in's own state first, then the root
    // array at the row's offset and the trees behind it.
    const u32 base = ovlAreaFixedBase(s.area);
    const u32 first = rdU32(&img[0x0C]);
    const u32 second = rdU32(&img[0x10]);
    const u32 dataAddr = base + kOvlHeaderSize + first;
    const u32 rootAddr = base + cmtRootOffset(u32(cmtPhraseLanguage(lang->language).row));
    std::vector<u8> data(img.begin() + kOvlHeaderSize + first, img.begin() + kOvlHeaderSize + first + second);
    data.resize(rootAddr - dataAddr + 4 * 256, 0);
    sampleTrees(data, dataAddr, rootAddr);
    img.resize(kOvlHeaderSize + first);
    img.insert(img.end(), data.begin(), data.end());
    wrU32(&img[0x10], u32(data.size()));
    return img;
}

std::vector<u8> nameCallFile(const std::vector<NameCallRecord>& records) {
    const u32 table = 8, indexAt = table + 12, recordsAt = indexAt + kNameCallIndexCount * 4;
    std::vector<u8> f(recordsAt + 16 * (records.size() + 1), 0);
    put32(f, 0, 3);
    put32(f, 4, table);
    put32(f, table, table + 4);   // entry 0: the pair that entries 1 and 2 form
    put32(f, table + 4, indexAt);
    put32(f, table + 8, recordsAt);
    // Record 0 stays empty: index entries without a record point at it.
    for (u32 i = 0; i < kNameCallIndexCount; ++i) put32(f, indexAt + 4 * i, 0);
    for (u32 r = 0; r < records.size(); ++r) {
        const NameCallRecord& n = records[r];
        if (n.index >= kNameCallIndexCount) continue;
        const u16 rec = u16(r + 1);
        put16(f, indexAt + 4 * n.index, rec);
        put16(f, indexAt + 4 * n.index + 2, rec);
        for (u32 w = 0; w < 4; ++w) put32(f, recordsAt + 16 * (r + 1) + 4 * w, n.samples[w]);
    }
    return f;
}

}  // namespace phw
