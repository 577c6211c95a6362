// Match set-up screens: the set-up record and the flow modes of the set-up
// screens (main menu, match preparation, entry, ending, set-up sub-mode).
#pragma once

#include "console/types.h"

#include <cstddef>

// The next match's set-up. It lives for the whole run: the set-up screens,
// the mode flow and the menu re-entry write it, and everything that prepares,
// loads, plays, shows or speaks about the match reads it.
struct MatchSetup {
    u16 teamId[2];          // side 0 (home), side 1 (away)
    u8 stadium;             // 0-23
    u8 night;               // 0 day, 1 night
    u8 weather;             // 0-3
    u8 winter;              // 0 summer, 1 winter
    u8 userSetting0;        // copy of user settings byte 0
    u8 entranceOn;          // the entrance sequence precedes the match
    u8 subFlag;
    u8 optionLevel;         // through {0, 2, 3, 4, 5, 5}
    u8 legFlag, legValue, legKind;
    u8 energyLevel;         // the players' energy scales by level + 1
    u8 crowdOption;         // the crowd director's cue set-up
    u8 commentaryOption;
    u8 matchCondition[2];   // 0-3 each; the crowd level is first x 3 + second
    u8 officials[4];        // the first is the referee
    u8 ball;                // 0-23
    u8 userSetting2;
    u8 panelSetKind;        // the now-loading panel set
    // What other parts keep beside the set-up.
    u8 prepDone;            // the match scene is loaded and kept
    u8 plainKitColour[2][3];// the plain kits' colours: shirt choice 0 and 1
    u8 officialsKit;
    u8 sideKitChoice[2];    // the kit choice byte of each side
    u8 padSide[8];          // the pad side table: per pad, < 0 side 0, > 0 side 1, 0 out
    u8 reserved[3];
};
static_assert(sizeof(MatchSetup) == 48);
static_assert(offsetof(MatchSetup, officials) == 20);
static_assert(offsetof(MatchSetup, panelSetKind) == 26);

MatchSetup* mstSetup();            // in console memory

// The two-leg bytes as the commentary reads them: the venue code (0-2), its
// flag and the extra flag.
inline u8 mstVenueCode(const MatchSetup* s) { return s->legKind; }
inline u8 mstVenueFlag(const MatchSetup* s) { return s->legFlag; }
inline u8 mstExtraFlag(const MatchSetup* s) { return s->legValue; }

void flowModeMainMenu();           // flow mode 4
int mstPrepStep();                 // flow mode 5; hands over to mode 4, 9 or 10 itself
// Its preparation with the engine in: the game work's reset for the match and
// the match's set-up (an online session's match load runs it too).
void mstMatchPrepare();
// A mode's match between two clubs: the set-up's teams and the team tables
// the match loads with; flow mode 5 plays it.
void mstSetUpModeMatch(u16 home, u16 away);
// The modes' stand-in clubs: the first `count` clubs whose squad (of the
// database source) has a player, from the data set's own sides (68) on, then
// the clubs before them; how many were found.
int mstSampleClubs(u16* out, int count, int source);
void mstPrepReset();               // the match-preparation reset
void mstDataSetHook();             // the data-set hook after the settings step
void mstHubHook();                 // before the attract demonstration
int mstPrepCheck();                // non-zero: the short match loading will do
void mstMatchSetupHook();
u32 mstMenuFrames();
u8 mstMatchStartKind();             // how the set-up screens started the match
void mstSetMatchStartKind(u8 kind);
