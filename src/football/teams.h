// Team records, team accessors and the two user teams.
#pragma once

#include "console/types.h"
#include "football/database.h"

struct RegionRecord;
struct EmblemName;

struct ClubTeamRecord {    // stored, little-endian
    char name[49];         // UTF-8
    char shortName[4];
    u8 unused53;
    u8 sourceTeam[2];      // u16
    u8 nameEdited;
    u8 unused57[3];
    u8 emblemNational[4];  // u32 EmblemId, teams not of category 3
    u8 emblemClub[4];      // u32 EmblemId, category 3
    u8 flagA;
    u8 flag69;
    u8 emblemDesign;       // 0-11
    u8 unused71;
    u8 emblemColours[2][4];
    u8 kitNumberStyle;
    u8 homeStadium;
    u8 kitStyleEdited;
    u8 stadiumEdited;
    u8 unused84[4];
};
static_assert(sizeof(ClubTeamRecord) == kClubRecordSize);
static_assert(offsetof(ClubTeamRecord, sourceTeam) == 54);
static_assert(offsetof(ClubTeamRecord, emblemNational) == 60);
static_assert(offsetof(ClubTeamRecord, flagA) == 68);
static_assert(offsetof(ClubTeamRecord, emblemColours) == 72);
static_assert(offsetof(ClubTeamRecord, kitNumberStyle) == 80);

const char* dbTeamName(TeamId team, u32 which, u32 raw);
const char* dbTeamNameImpl(TeamId team, u32 which, u32 raw);
const char* dbTeamRecordName(const ClubTeamRecord* r, u32 which);
// Ends each name and short name of `count` records inside its field.
void dbTeamRecordsTerminateNames(u8* records, u32 count);
void dbSetTeamName(TeamId team, u32 which, const char* text);
void dbTeamUpdateEditedFlag(TeamId team);
void dbSetTeamNameEdited(TeamId team, u8 value);
ClubTeamRecord* dbTeamRecord(TeamId team);
u8* dbUserTeamDataBlock(TeamId team);
TeamId dbTeamSourceId(TeamId team);
TeamId dbTeamRecordSourceId(TeamId team);
void dbSetUserTeamSourceId(TeamId team, TeamId id);
int dbTeamFlagA(TeamId team);
EmblemId dbTeamEmblemId(TeamId team);
EmblemId dbTeamEmblemIdClub(TeamId team);
void dbSetTeamEmblemIdNational(TeamId team, EmblemId id);
void dbSetTeamEmblemIdClub(TeamId team, EmblemId id);
EmblemId dbEmblemIdClamp(EmblemId id);
const char* dbEmblemNameText(EmblemId id, u32 which);
u8 dbTeamEmblemDesign(TeamId team);
void dbSetTeamEmblemDesign(TeamId team, u8 design);
u8* dbTeamEmblemColours(TeamId team, u32 set);
u8* dbTeamEmblemColoursDefault(TeamId team);
u8 dbTeamKitNumberStyle(TeamId team, u32 dflt);
u8 dbSideKitNumberStyle(u32 side);
void dbSetTeamKitNumberStyle(TeamId team, u8 value, u32 reset);
u8 dbTeamHomeStadium(TeamId team, u32 dflt);
u8 dbTeamHomeStadiumRaw(TeamId team);   // 255 for teams without a record
void dbSetTeamHomeStadium(TeamId team, u8 stadium);
u8 dbTeamClimateZone(TeamId team);
u16 dbTeamCountry(TeamId team);
u8* dbTeamFormationRecord(TeamId team);
// Rebuilds a 364-byte formation record for the team: its id (0xffff without a
// record of its own), its short name in bytes 2-4, the rest from its own record.
void dbAdjustFormation(u8* record, TeamId team);
TeamId dbClubPairId(TeamId team, u32 direction);
const RegionRecord* dbRegionTeamRecord(TeamId team);   // null while no language overlay is resident
const EmblemName* dbRegionTable2Entry(EmblemId id);

// User teams 371 and 372.
void dbSetUserTeamBase(TeamId team, TeamId base);
u8 dbUserTeamIsCreated(TeamId team);
void dbSetUserTeamCreated(TeamId team, u8 value);
u8 dbUserTeamChant(TeamId team);
UserTeamRecord* dbSetUserTeamChant(TeamId team, u8 value);
// 1 when built; 0 (nothing changed) for a target other than 371/372, a
// target without its data block, or a source without a team record or a
// club-size kit set.
int dbClubRecordCopyToUserTeam(TeamId source, TeamId target);
// 1 when copied; 0 when either data block is missing.
int dbUserTeamCopy(u32 direction);
