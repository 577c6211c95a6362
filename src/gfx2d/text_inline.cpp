/*
 * Turns the inline codes of a text into button icons, platform names and other set phrases. Eight
 * handlers map a parameter letter to an entry number, and report() looks the entry up and hands
 * its string and length back to the decoder. Two of them, for 'l' and 'n', go through the text
 * team's key record, so the icon follows the button assigned to a function. An entry has one fixed
 * string or one per language, chosen by setting 1 at lookup time. tdecInitInline must run before
 * decoding, since it registers the handlers.
 */
#include "gfx2d/text_inline.h"

#include "football/strategy_keys.h"
#include "gfx2d/text_decoder.h"
#include "players/text_team.h"
#include "runtime/settings.h"
#include "screens/misc/key_config.h"

#include <cstring>

namespace {

// UTF-8 for the private-use characters U+E000 to U+E03F: \x89 gives U+E009. An icon is three bytes
// long, which the pair case in fromKeys relies on.
#define ICON(n) "\xEE\x80" n
// A null marks an entry that varies by language. The nulls stand at 17, 18, 19, 23, 26 and 41, and
// perLanguage must have a case for these same numbers. Inserting a string shifts the later entries
// away from the slot tables.
const char* const kFixed[kInlineEntries] = {
    ICON("\x89"), ICON("\x88"), ICON("\x82"), ICON("\x80"), ICON("\x81"),
    ICON("\x83"), ICON("\x86"), ICON("\x84"), ICON("\x87"), ICON("\x85"),
    ICON("\x8F"), ICON("\x8E"), ICON("\x8A"), ICON("\x8B"), ICON("\x8C"), ICON("\x8D"),
    ICON("\x85") ICON("\x84"),
    nullptr, nullptr, nullptr,
    ICON("\x89"), ICON("\x84"), ICON("\x86"),
    nullptr,
    "PSP\xE2\x84\xA2 (PlayStation\xC2\xAEPortable)",
    "PSP\xE2\x84\xA2",
    nullptr,
    "Corvanta 2010", "CORVANTA 2010", "Corvanta 2010", "CORVANTA 2010",
    "QAL2010", "qal2010", "Corvanta", "QAL", "CORVANTA 2010", "Corvanta 2010",
    "QAL", "QAL2010", "Corvanta 2010", "Corvanta 2010",
    nullptr,
};
#undef ICON

const char* const kLeftStick[kInlineLanguages] = {
    "left analog stick", "joystick analogique gauche", "Linker Analog-Stick", "levetta analogica sinistra",
    "joystick analógico izquierdo", "左スティック", "왼쪽 스틱", "左類比操作桿", "left analog stick",
    "lewy drążek analogowy", "manípulo analógico esquerdo", "joystick analógico izquierdo",
    "левый аналоговый джойстик", "αριστερός αναλογικός μοχλός", "vänster analog spak",
    "linker analoge joystick", "manípulo analógico esquerdo", "sol analog çubuk", "left analog stick"};
const char* const kRightStick[kInlineLanguages] = {
    "right analog stick", "joystick analogique droit", "Rechter Analog-Stick", "levetta analogica destra",
    "joystick analógico derecho", "右スティック", "오른쪽 스틱", "右類比操作桿", "right analog stick",
    "prawy drążek analogowy", "manípulo analógico direito", "joystick analógico derecho",
    "правый аналоговый джойстик", "δεξιός αναλογικός μοχλός", "höger analog spak",
    "rechter analoge joystick", "manípulo analógico direito", "sağ analog çubuk", "right analog stick"};
const char* const kDirButton[kInlineLanguages] = {
    "directional button", "touche directionnelle", "Richtungstaste", "tasto direzionale",
    "botón de dirección", "方向キー", "방향키", "方向按鈕", "directional button", "przycisk kierunku",
    "botão de direcção", "botón de dirección", "кнопка направления", "κουμπί κατεύθυνσης",
    "riktningsknapp", "richtingstoets", "botão de direcção", "yön butonu", "directional button"};
// The literal is split before the 2 because a hex escape takes in as many hex digits as follow;
// joined, it would read as \xAE2.
#define PS2 "PlayStation\xC2\xAE" "2"
const char* const kConsole[kInlineLanguages] = {
    PS2, PS2, PS2, PS2, PS2, "\"PlayStation 2\"", PS2, PS2, PS2, PS2,
    PS2, PS2, PS2, PS2, PS2, PS2, PS2, PS2, PS2};
#undef PS2
#define DS "(DUALSHOCK\xC2\xAE" "2)"
const char* const kController[kInlineLanguages] = {
    "Analog Controller " DS, "Manette Analogique " DS, "Analoge Controller " DS, "Controller Analogico " DS,
    "Mando Analógico " DS, "アナログコントローラー (DUALSHOCK 2)", "아날로그 컨트롤러 " DS, "類比控制器 " DS,
    "DUALSHOCK\xC2\xAE" "2 analog controller", "Analog Controller " DS, "Comando Analógico " DS,
    "Mando Analógico " DS, "аналоговый контроллер " DS, "Αναλογικό χειριστήριο " DS,
    "Analog handkontroll " DS, "Analoge Controller " DS, "Comando Analógico " DS,
    "Analog Kontrol Cihazı " DS, "Analog Controller " DS};
#undef DS
#define TM "\xE2\x84\xA2"
const char* const kMedium[kInlineLanguages] = {
    "PSP" TM " Game", "Jeu PSP" TM, "PSP" TM "-Spiel", "Gioco PSP" TM, "Juego PSP" TM, "UMD" TM, "UMD" TM,
    "UMD" TM, "UMD" TM, "UMD" TM, "Jogo PSP" TM, "UMD" TM, "Игра PSP" TM, "Παιχνίδι PSP" TM,
    "PSP" TM "-spel", "PSP" TM " Game", "Jogo PSP" TM, "PSP" TM " Game", "PSP" TM " Game"};
#undef TM

const char* const* perLanguage(int entry) {
    switch (entry) {
    case 17: return kLeftStick;
    case 18: return kRightStick;
    case 19: return kDirButton;
    case 23: return kConsole;
    case 26: return kController;
    case 41: return kMedium;
    }
    return nullptr;
}

// Lengths in bytes, filled by tdecInitInline; 0 means not measured yet, and tdecInlineEntry then
// counts for itself.
s32 gFixedLen[kInlineEntries];
s32 gLangLen[kInlineEntries][kInlineLanguages];

// Indexed by parameter letter from 'a': 'm' is index 12 and gives entry 17, the left stick text.
constexpr u8 kSlotJ[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 17, 18, 19};
constexpr u8 kSlotK[] = {4, 2, 6, 7, 8, 9, 5, 3, 0, 0, 10, 11, 1};
constexpr u8 kSlotP[] = {6, 7, 2, 4, 3, 4, 5, 2, 7, 22};
constexpr u8 kSlotO[] = {0, 0, 15, 7, 14, 6, 7, 9, 7, 6, 5, 3, 3, 5};
constexpr u8 kSlotQ[] = {3, 2, 4, 5};
// From button number to icon entry; numbers 4 to 7 give entry 0, as do numbers outside the table.
constexpr u8 kButtonEntry[16] = {0, 10, 11, 1, 0, 0, 0, 0, 8, 9, 6, 7, 2, 3, 4, 5};

// Slots 'l' and 'n': a positive value is a function (a starred one adds 100),
// a negative value -1 - e a fixed entry e.
constexpr int F(int f) { return f; }
constexpr int S(int f) { return 100 + f; }
// Subtracting one more keeps entry 0 negative: E(0) is -1 and E(17) is -18, which fromKeys turns
// back with -1 - v.
constexpr int E(int e) { return -1 - e; }
constexpr int kSlotL[20] = {F(13), F(14), F(15), F(12), F(17), F(18), F(19), F(16), F(10), F(11),
                            S(9), S(8), E(17), E(18), E(17), E(11), E(18), E(0), E(0), E(0)};
// Must be tested before the v >= 100 branch, which would take it for starred function 900.
constexpr int kPairIcons = 1000;
constexpr int kSlotN[20] = {F(13), F(14), F(10), F(10), F(11), F(17), F(19), F(18), S(9), S(9),
                            E(1), kPairIcons, F(16), F(16), S(9), F(12), F(16), E(0), E(0), S(9)};

void report(int entry) {
    InlineText t = tdecInlineEntry(entry);
    tdecSetInlineResult(t.string, t.length);
}

// An out-of-range parameter letter gives entry 0.
template <size_t N>
void fromTable(const u8 (&table)[N], const char* param) {
    // The subtraction is unsigned, so a character below 'a', the terminating zero included, wraps
    // to a huge index and fails the range test.
    u32 k = u8(param[0]) - u32('a');
    report(k < N ? table[k] : 0);
}

int buttonEntry(const u8* record, int function, bool starred) {
    int b = keyFunctionButton(record, function);
    int e = b >= 0 && b < 16 ? kButtonEntry[b] : 0;
    // The star changes the icon just when the function sits on its matching button: function 9 on
    // button 9 gives entry 9 and so 21, but on button 10 it stays at entry 6.
    if (starred && function == 9 && e == 9) e = 21;
    if (starred && function == 8 && e == 8) e = 20;
    return e;
}

void fromKeys(const int (&table)[20], int source, const char* param) {
    u32 k = u8(param[0]) - u32('a');
    int v = k < 20 ? table[k] : E(0);
    const u8* record = mtdStrategyKeyRecord(unxGetTextTeam(), source);
    if (v == kPairIcons) {
        // Static so that the joined icons outlast this call; the next pair overwrites them.
        // Copying three bytes from both is right because an unstarred buttonEntry yields 0 to 11,
        // which are single icons.
        static char pair[7];
        InlineText a = tdecInlineEntry(buttonEntry(record, 9, false));
        InlineText b = tdecInlineEntry(buttonEntry(record, 11, false));
        std::memcpy(pair, a.string, 3);
        std::memcpy(pair + 3, b.string, 3);
        pair[6] = 0;
        tdecSetInlineResult(pair, 6);
        return;
    }
    if (v < 0) return report(-1 - v);
    report(v >= 100 ? buttonEntry(record, v - 100, true) : buttonEntry(record, v, false));
}

void tdecInlineJ(const char* p) { fromTable(kSlotJ, p); }
void tdecInlineK(const char* p) { fromTable(kSlotK, p); }
void tdecInlineL(const char* p) { fromKeys(kSlotL, 0, p); }
void tdecInlineP(const char* p) { fromTable(kSlotP, p); }
void tdecInlineN(const char* p) { fromKeys(kSlotN, 1, p); }
void tdecInlineO(const char* p) { fromTable(kSlotO, p); }
void tdecInlineQ(const char* p) { fromTable(kSlotQ, p); }
// Slot 'r' needs no table: 'a' to 's' run straight through entries 23 to 41.
void tdecInlineR(const char* p) {
    u32 k = u8(p[0]) - u32('a');
    report(k < 19 ? int(23 + k) : 0);
}

}  // namespace

InlineText tdecInlineEntry(int entry) {
    if (entry < 0 || entry >= kInlineEntries) entry = 0;
    if (kFixed[entry]) return {gFixedLen[entry] ? gFixedLen[entry] : s32(std::strlen(kFixed[entry])), kFixed[entry]};
    u32 lang = cfgGet(1);
    if (lang >= u32(kInlineLanguages)) lang = 0;
    const char* s = perLanguage(entry)[lang];
    return {gLangLen[entry][lang] ? gLangLen[entry][lang] : s32(std::strlen(s)), s};
}

void tdecInitInline() {
    unxSetTextTeam(0);
    for (int e = 0; e < kInlineEntries; ++e) {
        if (kFixed[e]) {
            gFixedLen[e] = s32(std::strlen(kFixed[e]));
        } else {
            for (int l = 0; l < kInlineLanguages; ++l) gLangLen[e][l] = s32(std::strlen(perLanguage(e)[l]));
        }
    }
    // The position is the decoder's slot number and not alphabetical: 'p' comes before 'n', so
    // reordering would send codes to the wrong handler.
    static constexpr TdecInlineHandler kHandlers[8] = {tdecInlineJ, tdecInlineK, tdecInlineL, tdecInlineP,
                                                        tdecInlineN, tdecInlineO, tdecInlineQ, tdecInlineR};
    for (int s = 0; s < 8; ++s) tdecSetInlineHandler(s, kHandlers[s]);
}
