// Match conditions from the settings record: the hold draw, the season and the
// hour, the weather kinds, a record worked by hand, and the tables.
#include "football/match_conditions.h"
#include "runtime/settings.h"
#include "support/console_rig.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

class Conditions : public ::testing::Test {
protected:
    void SetUp() override {
        rig::bootConsole(0x09400000, 0x09C00000);
        cndInstallClimateTable();
        cndInstallStadiumTable();
    }
    void TearDown() override { rig::haltConsole(); }

    // climate, weather choice, hold, month, hour, seed, blend
    static void set(u8 climate, u8 weather, u8 hold, u8 month, u8 hour, u8 seed, u8 blend = 0) {
        u8 in[kConditionSettingsSize] = {climate, weather, hold, month, hour, seed, blend};
        cndClampSettings(in, 0);
    }
};

TEST_F(Conditions, TheHoldDrawKeepsOrFreesTheChosenWeather) {
    struct { u8 hold, seed, stored; } cases[] = {{255, 1, 1}, {0, 1, 3}, {0, 85, 1}, {0, 170, 1}};
    for (auto c : cases) {
        set(3, 1, c.hold, 8, 13, c.seed);
        EXPECT_EQ(cndSettingsRecord()[1], c.stored) << int(c.hold) << " " << int(c.seed);
    }
    // the clamps
    u8 in[kConditionSettingsSize] = {0, 9, 255, 0, 30, 0, 0};
    cndClampSettings(in, 0);
    EXPECT_EQ(in[1], 3);
    EXPECT_EQ(in[3], 1);
    EXPECT_EQ(in[4], 24);
    EXPECT_EQ(in[5], 1);
    EXPECT_EQ(cndSettingsRecord()[3], 12);   // the hour halved
}

// Climate 4 in August at 13:00, seed 40, fine and held: worked through the
// generator by hand.
TEST_F(Conditions, AHandWorkedRecord) {
    set(4, 0, 255, 8, 13, 40);
    rndInt(1000);   // the shared stream plays no part
    ASSERT_EQ(cndDerive(0), 1);
    EXPECT_NEAR(cndTemperature(), 29.4488f, 0.001f);
    EXPECT_EQ(cndHumidity(), 52);
    EXPECT_NEAR(cndRecordAll()->humidity, 52.7283f, 0.001f);
    EXPECT_EQ(cndWeather(), 0);
    EXPECT_EQ(cndRecordAll()->windSpeed, 2);
    EXPECT_FLOAT_EQ(cndWindStrength(), 0.6f);
    EXPECT_NEAR(cndWindVector()[0], -0.31607f, 1e-5f);
    EXPECT_NEAR(cndWindVector()[1], -0.94874f, 1e-5f);
    EXPECT_EQ(cndRecordAll()->winter, 0);
    const MatchConditions first = *cndRecordAll();
    for (int i = 0; i < 7; ++i) rndInt(50);
    ASSERT_EQ(cndDerive(0), 1);
    EXPECT_EQ(std::memcmp(&first, cndRecordAll(), sizeof first), 0);
}

TEST_F(Conditions, SeasonsColdAndSnow) {
    // February is the coldest month and August the warmest: 2 x the seasonal amplitude apart
    set(3, 0, 255, 2, 13, 9);
    cndDerive(0);
    const f32 february = cndTemperature();
    EXPECT_EQ(cndRecordAll()->winter, 1);
    set(3, 0, 255, 8, 13, 9);
    cndDerive(0);
    EXPECT_NEAR(cndTemperature() - february, 18.0f, 0.001f);
    cndSetTemperature(15.0f);
    EXPECT_EQ(cndIsCold(), 1);
    cndSetTemperature(15.01f);
    EXPECT_EQ(cndIsCold(), 0);
    for (u8 seed = 1; seed < 60; seed += 7) {
        set(8, 2, 255, 1, 21, seed);
        cndDerive(0);
        EXPECT_EQ(cndWeather(), 2);
        EXPECT_GE(cndTemperature(), -5.0f);
        EXPECT_LE(cndTemperature(), 1.0f + 1e-5f);
    }
    // climate kind 2 (index 2) never has wind
    set(2, 3, 0, 6, 13, 33);
    cndDerive(0);
    EXPECT_EQ(cndRecordAll()->windSpeed, 0);
}

TEST_F(Conditions, TablesAndSectors) {
    EXPECT_EQ(cndStadiumClimate(7), 14);
    EXPECT_EQ(cndStadiumCrowd(6), 6);
    EXPECT_EQ(cndStadiumClimate(24), cndStadiumClimate(0));   // beyond the table: stadium 0
    EXPECT_EQ(cndStadiumClimate(200), 3);
    cndSetClimateTable(nullptr, 0);
    EXPECT_EQ(cndDerive(0), 0);
    cndInstallClimateTable();
    cndSelectClimate(99);
    EXPECT_EQ(cndCurrentClimate()->baseTemp, 2500);   // record 0
    struct { f32 x, y; int sector; } cases[] = {{0, 1, 0}, {0, -1, 4}, {1, 0, 2}, {-1, 0, 6},
                                                {0.7f, 0.7f, 3}, {-0.7f, -0.7f, 7}, {0, 0, 8}};
    for (auto c : cases) EXPECT_EQ(cndCompassSector(c.x, c.y), c.sector) << c.x << " " << c.y;
}

}  // namespace
