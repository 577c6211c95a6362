// The formation screen's advice texts in every language's text archive: the
// formation screen's message file (language slot 10, file 0x3000A) with the
// option messages (block 0x11d), the leave question and the engine's line
// advice (block 0x10c) and the list's help line (block 0x42).
#include "disc.h"
#include "font_writer.h"
#include "packed_writer.h"

#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Gives each language's text archive one packed message file, built from a table of strings and a
// parallel table of block and entry numbers. The position in the tables is the only link between a
// string and its message, so both must be edited together. For each language with an archive the
// matching row is looked up, its strings are gathered into blocks, and the result is packed and
// added under the same index. A missing translation stops the work instead of leaving a language
// without its file.
constexpr u32 kFormationMsgIndex = 0x0A;

// Texts by entry, in the order of kEntries.
struct Texts {
    // The number compared with those from disc.languages(); it picks the row and is not written
    // into the file.
    int language;
    const char* t[23];
};

// block, entry
constexpr struct { u32 block, entry; } kEntries[23] = {
    {0x10c, 18}, {0x10c, 33}, {0x11d, 20}, {0x11d, 21}, {0x11d, 22}, {0x11d, 23}, {0x11d, 24}, {0x11d, 25},
    {0x11d, 26}, {0x11d, 27}, {0x11d, 28}, {0x11d, 44}, {0x11d, 29}, {0x11d, 45}, {0x11d, 30}, {0x11d, 31},
    {0x11d, 32}, {0x11d, 33}, {0x11d, 34}, {0x11d, 35}, {0x11d, 36}, {0x11d, 42}, {0x42, 28},
};

// String i of a row belongs to kEntries[i]: string 11, "Un centravanti guida l'attacco.", becomes
// entry 44 of block 0x11d. Leaving one out in the middle still compiles, but moves every later
// string to the wrong message and leaves a null pointer at the end. A new language needs a row
// here once it has an archive.
const Texts kTexts[] = {
    {3,
     {"Uscire senza cambiare la formazione?", "Squadra alta e linee strette.", "Applicare questi cambi?",
      "È stata fatta una proposta automatica.", "Alzare la linea difensiva.", "Abbassare la linea difensiva.",
      "Giocare corti con la linea alta.", "Portare avanti le punte.", "Dare a ogni ruolo i suoi movimenti.",
      "Gli attaccanti si inseriscono.", "Il centravanti guida l'attacco dopo il riordino.",
      "Un centravanti guida l'attacco.", "Cambiare la linea difensiva.", "Tornare alla linea difensiva di prima.",
      "Scambiare giocatori con l'altra squadra.", "Riordinare i giocatori per ruolo.",
      "Riordinare i giocatori per forma.", "Seguire il consiglio sulla formazione.",
      "Seguire il consiglio sui cambi.", "L'allenatore ha trovato un cambio.", "L'allenatore non propone cambi.",
      "Tenere la tattica scelta.", "TRIANGOLO cambia un'opzione, START applica."}},
    {4,
     {"¿Salir sin cambiar la formación?", "Equipo adelantado y líneas juntas.", "¿Aplicar estos cambios?",
      "Se ha hecho una propuesta automática.", "Adelantar la línea defensiva.", "Retrasar la línea defensiva.",
      "Jugar juntos con la línea alta.", "Adelantar a los delanteros.", "Dar a cada puesto sus movimientos.",
      "Los atacantes se incorporan.", "El delantero centro dirige el ataque tras el cambio.",
      "Un delantero centro dirige el ataque.", "Cambiar la línea defensiva.", "Volver a la línea defensiva de antes.",
      "Cambiar jugadores con el otro equipo.", "Ordenar a los jugadores por puesto.",
      "Ordenar a los jugadores por forma.", "Seguir el consejo sobre la alineación.",
      "Seguir el consejo sobre los cambios.", "El entrenador ha encontrado un cambio.",
      "El entrenador no propone cambios.", "Mantener la táctica elegida.", "TRIÁNGULO cambia una opción, START aplica."}},
    {10,
     {"Sair sem mudar a formação?", "Equipa subida e linhas juntas.", "Aplicar estas mudanças?",
      "Foi feita uma proposta automática.", "Subir a linha defensiva.", "Baixar a linha defensiva.",
      "Jogar compacto com a linha alta.", "Adiantar os avançados.", "Dar a cada posição os seus movimentos.",
      "Os atacantes entram na área.", "O ponta de lança lidera o ataque após a troca.",
      "Um ponta de lança lidera o ataque.", "Mudar a linha defensiva.", "Voltar à linha defensiva anterior.",
      "Trocar jogadores com a outra equipa.", "Reordenar os jogadores por posição.",
      "Reordenar os jogadores pela forma.", "Seguir o conselho sobre a formação.",
      "Seguir o conselho sobre as substituições.", "O treinador encontrou uma mudança.",
      "O treinador não propõe mudanças.", "Manter a tática escolhida.", "TRIÂNGULO muda uma opção, START aplica."}},
    {13,
     {"Έξοδος χωρίς αλλαγή διάταξης;", "Ψηλή ομάδα και κοντινές γραμμές.", "Εφαρμογή αυτών των αλλαγών;",
      "Έγινε αυτόματη πρόταση.", "Ανέβασμα της αμυντικής γραμμής.", "Κατέβασμα της αμυντικής γραμμής.",
      "Κλειστό παιχνίδι με ψηλή γραμμή.", "Οι επιθετικοί πιο μπροστά.", "Κάθε θέση με τις δικές της κινήσεις.",
      "Οι επιθετικοί κάνουν διεισδύσεις.", "Ο σέντερ φορ οδηγεί την επίθεση μετά την αναδιάταξη.",
      "Ένας σέντερ φορ οδηγεί την επίθεση.", "Αλλαγή της αμυντικής γραμμής.", "Επιστροφή στην προηγούμενη άμυνα.",
      "Ανταλλαγή παικτών με την άλλη ομάδα.", "Αναδιάταξη παικτών κατά θέση.", "Αναδιάταξη παικτών κατά φόρμα.",
      "Η συμβουλή για τη διάταξη.", "Η συμβουλή για τις αλλαγές.", "Ο προπονητής βρήκε μια αλλαγή.",
      "Ο προπονητής δεν προτείνει αλλαγές.", "Διατήρηση της τακτικής.", "ΤΡΙΓΩΝΟ αλλάζει επιλογή, START εφαρμόζει."}},
};

// Turns one row into a packed message file. Blocks appear in the order kEntries first names them:
// 0x10c with 2 entries, 0x11d with 20 and 0x42 with 1.
std::vector<u8> file(const Texts& t) {
    std::vector<msgw::Block> blocks;
    for (u32 i = 0; i < 23; ++i) {
        // The pointer is looked up afresh for every string, because adding a block can move the
        // vector's elements and leave an older pointer dangling. Don't keep it from one pass to
        // the next.
        msgw::Block* b = nullptr;
        for (msgw::Block& x : blocks)
            if (x.blockId == kEntries[i].block) b = &x;
        // The first string of a block creates it; later ones find it by number, so a block's rows
        // in kEntries needn't stand together and no block is made twice.
        if (!b) b = &blocks.emplace_back(msgw::Block{u16(kEntries[i].block), {}});
        // Entries keep the table's order, not numeric order: in block 0x11d, 28 is followed by 44,
        // 29 and 45.
        b->entries.push_back({s16(kEntries[i].entry), 0, t.t[i]});
    }
    return packw::packZlib(msgw::writeMessages(blocks));
}

void addFormationAdvice(mkdisc::Disc& disc) {
    for (int language : disc.languages()) {
        const std::string a = mkdisc::textArchiveOf(language);
        // Tested before the row is looked up, so a language without an archive needs no
        // translation and doesn't cause the exception below.
        if (a.empty()) continue;
        const Texts* t = nullptr;
        for (const Texts& x : kTexts)
            if (x.language == language) t = &x;
        // Any language that has an archive must have a row in kTexts. The exception names the
        // language number and also keeps the null pointer from being dereferenced in the next
        // step.
        if (!t) throw std::runtime_error("formation advice texts: no language " + std::to_string(language));
        // The index is the same for every language; the archive name alone keeps the files apart.
        disc.add(a, kFormationMsgIndex, file(*t), "msgformation.bin");
    }
}

}  // namespace

MKDISC_CONTENT(formation_advice, addFormationAdvice);
