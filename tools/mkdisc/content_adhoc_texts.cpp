// The wireless set-up's texts: the host-or-join window, its waits, notices and
// error dialogs. The loader keeps one copy of a block id (the first loaded
// file's), so these entries join the blocks of the message files that are
// resident while the set-up runs, rather than a file of their own.
#include "disc.h"

#include <stdexcept>
#include <string>
#include <vector>

namespace {

// One text in the four languages, its id packed as the message blocks need it: 0x006C008D is entry
// 0x8D of block 0x6C. textOf() picks the column and withAdhocTexts() splits the id. Rows are
// filled by position, so the order of the fields has to match the order of the strings in kTexts.
struct Text {
    u32 id;   // block << 16 | entry
    const char* it;
    const char* es;
    const char* pt;
    const char* el;   // capitals without accents: the menu font has none of those
};

// Rows may stand in any order, because withAdhocTexts() looks up the block afresh for each one;
// the order here only decides the order in which entries are appended. Each id may occur once, or
// the build of a file that carries its block throws. A row with a %s keeps exactly one in every
// language, so a changed translation must keep it too.
const Text kTexts[] = {
    // The dialogs' choices and the quit question.
    {0x006C0006, "Sì", "Sí", "Sim", "ΝΑΙ"},
    {0x006C0007, "No", "No", "Não", "ΟΧΙ"},
    {0x006C001F, "Lasciare la partita wireless?", "¿Salir de la partida inalámbrica?", "Sair da partida sem fios?",
     "Να αφήσεις τον ασύρματο αγώνα;"},
    // The error dialogs.
    {0x006C008D, "Si è verificato un errore di comunicazione.", "Se ha producido un error de comunicación.",
     "Ocorreu um erro de comunicação.", "Παρουσιάστηκε σφάλμα επικοινωνίας."},
    {0x006C008F, "Non è stato possibile mantenere la connessione. Riprova.",
     "No se ha podido mantener la conexión. Inténtalo de nuevo.", "Não foi possível manter a ligação. Tenta de novo.",
     "Η σύνδεση δεν διατηρήθηκε. Δοκίμασε ξανά."},
    {0x006C0091, "Un membro ha lasciato il gruppo.", "Un miembro ha abandonado el grupo.", "Um membro saiu do grupo.",
     "Κάποιο μέλος αποχώρησε από την ομάδα."},
    {0x006C0093, "La connessione con un membro si è interrotta.", "Se ha perdido la conexión con un miembro.",
     "Perdeu-se a ligação a um membro.", "Χάθηκε η σύνδεση με ένα μέλος."},
    {0x006C010E, "L'host ha chiuso la sessione.", "El anfitrión ha terminado la sesión.", "O anfitrião terminou a sessão.",
     "Ο οικοδεσπότης τερμάτισε τη συνεδρία."},
    {0x006C010F, "L'interruttore wireless è spento. Accendilo e riprova.",
     "El interruptor inalámbrico está apagado. Enciéndelo y vuelve a intentarlo.",
     "O interruptor sem fios está desligado. Liga-o e tenta de novo.",
     "Ο διακόπτης ασύρματης σύνδεσης είναι κλειστός. Ενεργοποίησέ τον και δοκίμασε ξανά."},
    {0x00C8010C, "L'host ha chiuso la stanza.", "El anfitrión ha cerrado la sala.", "O anfitrião fechou a sala.",
     "Ο οικοδεσπότης έκλεισε το δωμάτιο."},
    {0x00C80117, "L'avversario ha lasciato la partita.", "Tu rival ha abandonado la partida.",
     "O teu adversário saiu da partida.", "Ο αντίπαλός σου αποχώρησε από τον αγώνα."},
    {0x00C80119, "La sessione è stata chiusa.", "La sesión se ha cerrado.", "A sessão foi fechada.", "Η συνεδρία έκλεισε."},
    {0x00C80128, "La connessione è stata persa.", "Se ha perdido la conexión.", "A ligação perdeu-se.", "Η σύνδεση χάθηκε."},
    {0x0327007C, "Impossibile raggiungere il membro.", "No se ha podido contactar con el miembro.",
     "Não foi possível contactar o membro.", "Το μέλος δεν είναι προσβάσιμο."},
    {0x02790021, "Un membro se n'è andato: la sessione è finita.", "Un miembro se ha ido: la sesión ha terminado.",
     "Um membro saiu: a sessão terminou.", "Κάποιο μέλος αποχώρησε: η συνεδρία τελείωσε."},
    // The lost link and the unreachable service, with their code. A lost
    // wireless link and a failed online connection share the first text, so
    // it names neither a console nor a service.
    {0x006C008E, "La comunicazione si è interrotta (%s).", "Se ha interrumpido la comunicación (%s).",
     "A comunicação foi interrompida (%s).", "Η επικοινωνία διακόπηκε (%s)."},
    {0x03270087, "Impossibile raggiungere il servizio di rete (%s).", "No se ha podido acceder al servicio de red (%s).",
     "Não foi possível aceder ao serviço de rede (%s).", "Η υπηρεσία δικτύου δεν είναι διαθέσιμη (%s)."},
    // The entry window: host or join, by road, and its notices.
    {0x00C800ED, "Ospitare una partita wireless o partecipare a una?", "¿Crear una partida inalámbrica o unirte a una?",
     "Criar uma partida sem fios ou juntar-te a uma?", "Να φιλοξενήσεις ασύρματο αγώνα ή να συμμετάσχεις σε έναν;"},
    {0x00C80113, "Ospitare una sessione o partecipare a una?", "¿Crear una sesión o unirte a una?",
     "Criar uma sessão ou juntar-te a uma?", "Να φιλοξενήσεις συνεδρία ή να συμμετάσχεις σε μία;"},
    {0x012C01E8, "Ospita una partita", "Crear partida", "Criar partida", "Φιλοξενία αγώνα"},
    {0x012C01E9, "Partecipa a una partita", "Unirse a una partida", "Juntar-se a uma partida", "Συμμετοχή σε αγώνα"},
    {0x012C01E6, "Ospita un gruppo", "Crear grupo", "Criar grupo", "Φιλοξενία ομάδας"},
    {0x012C01E7, "Unisciti a un gruppo", "Unirse a un grupo", "Juntar-se a um grupo", "Συμμετοχή σε ομάδα"},
    {0x012C01FB, "Ospita una sessione", "Crear sesión", "Criar sessão", "Φιλοξενία συνεδρίας"},
    {0x012C01FC, "Partecipa a una sessione", "Unirse a una sesión", "Juntar-se a uma sessão", "Συμμετοχή σε συνεδρία"},
    {0x00C80100, "Ogni membro sceglie un club; poi l'host stabilisce gli abbinamenti.",
     "Cada miembro elige un club; después el anfitrión sortea los emparejamientos.",
     "Cada membro escolhe um clube; depois o anfitrião sorteia os emparelhamentos.",
     "Κάθε μέλος διαλέγει ομάδα. Μετά ο οικοδεσπότης κληρώνει τα ζευγάρια."},
    {0x03270097, "La console è alimentata a batteria. Collega l'alimentatore perché il collegamento regga.",
     "La consola funciona con batería. Conecta el adaptador de corriente para que el enlace no se corte.",
     "A consola está a usar a bateria. Liga o transformador para a ligação não cair.",
     "Η κονσόλα λειτουργεί με μπαταρία. Σύνδεσε τον μετασχηματιστή για να μη χαθεί η σύνδεση."},
    // The set-up's waits and notices.
    {0x0327007F, "Avvio del collegamento wireless...", "Iniciando el enlace inalámbrico...",
     "A iniciar a ligação sem fios...", "Ξεκινά η ασύρματη σύνδεση..."},
    {0x01FA0002, "In attesa delle altre console...", "Esperando a las otras consolas...", "À espera das outras consolas...",
     "Αναμονή για τις άλλες κονσόλες..."},
    {0x03270085, "In attesa dei club degli altri membri...", "Esperando los clubes de los demás miembros...",
     "À espera dos clubes dos outros membros...", "Αναμονή για τις ομάδες των άλλων μελών..."},
    {0x00C80103, "L'asta sta per cominciare.", "La subasta va a empezar.", "O leilão vai começar.",
     "Η δημοπρασία ξεκινά σε λίγο."},
    {0x00C8010D, "L'altro lato ha ancora %s secondi per decidere.", "El otro lado tiene aún %s segundos para decidir.",
     "O outro lado tem ainda %s segundos para decidir.", "Η άλλη πλευρά έχει ακόμη %s δευτερόλεπτα για να αποφασίσει."},
    {0x00C80108, "In attesa degli altri membri...", "Esperando a los demás miembros...", "À espera dos outros membros...",
     "Αναμονή για τα άλλα μέλη..."},
    {0x02790016, "Le riserve sono state assegnate.", "Se han repartido los suplentes.", "Os suplentes foram distribuídos.",
     "Οι αναπληρωματικοί μοιράστηκαν."},
    {0x02790020, "Lasciare la sessione?", "¿Salir de la sesión?", "Sair da sessão?", "Να αποχωρήσεις από τη συνεδρία;"},
};

// The disc's languages: Italian, Spanish, Portuguese, Greek.
const char* textOf(const Text& t, int language) {
    // The codes 4, 10 and 13 select Spanish, Portuguese and Greek. Any other code gets Italian
    // without an error, so a new language needs its own case and column here, or its files are
    // silently filled with Italian.
    switch (language) {
    case 4: return t.es;
    case 10: return t.pt;
    case 13: return t.el;
    default: return t.it;
    }
}

}  // namespace

namespace mkdisc {

// Adds to one message file's blocks the table rows whose block id is listed in `ids`, in the given
// language. `blocks` is taken by value: the work is done on a copy, which is returned, so a throw
// leaves the caller with no half-filled result. Rows of unlisted blocks are skipped without
// notice, and with an empty `ids` the blocks come back unchanged. Throws std::runtime_error on an
// entry that already exists or a text that cannot be encoded.
std::vector<msgw::Block> withAdhocTexts(std::vector<msgw::Block> blocks, int language, const std::vector<u16>& ids) {
    for (const Text& t : kTexts) {
        // The high half is the block and the low half, taken further down, the entry: 0x012C01E8
        // gives block 0x12C and entry 0x1E8.
        const u16 block = u16(t.id >> 16);
        bool wanted = false;
        // `ids` is the only filter. A block that is already in `blocks` but not listed gets no
        // entries, while a repeated id in the list does no harm, as the result is a single flag
        // for the row.
        for (u16 id : ids) wanted = wanted || id == block;
        if (!wanted) continue;
        // The pointer is found again for every row and must not be kept across rows: the
        // emplace_back below can move the vector's storage and leave older pointers dangling.
        // Should two blocks share an id, the last one is used.
        msgw::Block* b = nullptr;
        for (msgw::Block& x : blocks)
            if (x.blockId == block) b = &x;
        // A listed block that the file does not have yet is created empty at the end. Later rows
        // of the same block then find it through the search above, so it is created once.
        if (!b) b = &blocks.emplace_back(msgw::Block{block, {}});
        const s16 entry = s16(t.id & 0xFFFF);
        // Catches a clash both with the entries the caller brought along and with rows added
        // earlier in this loop. The message prints the whole packed id in decimal, so 0x006C0006
        // appears as 7077894; convert it to hex to find the row.
        for (const msgw::Entry& e : b->entries)
            if (e.id == entry) throw std::runtime_error("set-up texts: entry " + std::to_string(t.id) + " twice");
        std::string text, err;
        // Encoding is only tried for rows that pass the filter, and only in the requested
        // language. A character that cannot be encoded therefore shows up when a file with that
        // block is built in that language, not for the table as a whole.
        if (!msgw::encodeText(textOf(t, language), &text, &err)) throw std::runtime_error("set-up texts: " + err);
        // Reached only after the duplicate check and the encoding have passed. The entry goes
        // behind those already in the block, so existing entries keep their positions and nothing
        // is sorted by id here.
        b->entries.push_back({entry, 0, text});
    }
    return blocks;
}

}  // namespace mkdisc
