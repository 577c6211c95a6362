// Match set-up screens: the set-up record and the flow modes of the set-up
// screens (main menu, match preparation, entry, ending, set-up sub-mode).
#pragma once

#include "console/types.h"

struct MatchSetup {
    u16 team[2];       // team ids of side 0 and 1
    u8 stadium;
    u8 night;
    u8 winter;         // the byte after the night flag
    u8 stageEmblem;
    u8 optionLevel;
    u8 tie[3];
    u8 endingActor[2];
    u8 endingSide;
    u8 endingScene;
    u8 stadiumKept;
    u8 sideFlagMode;   // 0-3; the crowd's side flags
    u8 sceneOption[2]; // 0-3 each, from the user's match options: crowd level and extra models
    u8 weather;        // 0-2, 1 rain
    u8 winterNext;     // the byte after the winter flag
    u8 entryByte;
    u8 setupT;
};
static_assert(sizeof(MatchSetup) == 24);

MatchSetup* mstSetup();            // in console memory

// The venue bytes among the three tie bytes: the venue code (0-2), its flag
// and the extra flag.
inline u8 mstVenueCode(const MatchSetup* s) { return s->tie[2]; }
inline u8 mstVenueFlag(const MatchSetup* s) { return s->tie[0]; }
inline u8 mstExtraFlag(const MatchSetup* s) { return s->tie[1]; }

void flowModeMainMenu();           // flow mode 4
int mstPrepStep();                 // flow mode 5; hands over to mode 4, 9 or 10 itself
// A mode's match between two clubs: the set-up's teams and the team tables
// the match loads with; flow mode 5 plays it.
void mstSetUpModeMatch(u16 home, u16 away);
void flowModeEnter();              // flow mode 10
void flowModeEnding();             // flow mode 14
void flowModeTraining();           // flow mode 15
void mstEndingFocusSet(int actor, int side);
void mstSetEndingScene(u8 scene);
void mstPrepReset();               // the match-preparation reset
void mstDataSetHook();             // the data-set hook after the settings step
void mstHubHook();                 // before the attract demonstration
int mstPrepCheck();                // non-zero: the short match loading will do
void mstMatchSetupHook();
u32 mstMenuFrames();
u8 mstMatchStartKind();             // how the set-up screens started the match
void mstSetMatchStartKind(u8 kind);
