// The game text encoding: NUL-terminated UTF-8 mixed with control codes below
// 0x20, of which 0x11 opens an escape (colour, font, letter spacing or an
// inline replacement). One element is decoded at a time into one shared state.
#pragma once

#include "console/types.h"

// A character as its UTF-8 bytes packed big-endian ('A' 0x41, U+3042 0xE38182).
using TextCharCode = u32;

enum : u32 {
    TDEC_END = 0,
    TDEC_NEWLINE = 1,
    TDEC_TAB = 2,
    TDEC_COLOUR = 3,
    TDEC_FONT = 4,
    TDEC_SPACING = 5,
    TDEC_INLINE = 8,
    TDEC_RETURN = 9,
    // Any other control byte, an unknown escape letter or an element cut
    // short by the terminator: skipped by every walk, never past the NUL.
    TDEC_OTHER = 10,
};

struct TextCharState {
    u32 printable;      // 1 for a character, 0 for a control element
    u32 kind;           // kind of the last control element
    TextCharCode code;  // the last character
    u8 srcLen;          // bytes of the element in the string
    u8 outLen;          // bytes it gives when copied (the replacement's length for an inline escape)
    u8 colourOverride;  // 1 once a colour escape was read
    const char* replacement;
    s8 tabWidth;
    s8 spacing;
    u8 colour[4];       // R, G, B, A of the last colour escape
    u8 fontId;          // font named by the last font escape
};

extern TextCharState gTextCharState;

void tdecNext(const char* text);
void tdecResetState();
// Copies the shared record into buf; null when buf is null or is the record.
TextCharState* tdecSaveState(TextCharState* buf);
void tdecRestoreState(const TextCharState* buf);

// Inline replacements: eight slots, letters 'j' 'k' 'l' 'p' 'n' 'o' 'q' 'r'.
using TdecInlineHandler = void (*)(const char* param);
void tdecSetInlineHandler(int slot, TdecInlineHandler handler);
void tdecSetInlineResult(const char* text, int length);
void tdecClearInline();
void tdecInitInline();
// The escape letter of a slot (0..7), 0 for another slot.
char tdecSlotLetter(int slot);
