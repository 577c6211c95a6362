/*
 * Checks the command line parser mostly by tables: a good line must return Run and pass its row's
 * own checks on the filled options, a bad one must return Error with a message that holds the
 * row's text. Further tests cover help and version, the directories filled in from a base
 * directory, and the way of a language code from the parser through the console's system language
 * into the game's settings. That last test works on state shared by the whole process and so
 * depends on the order of its calls.
 */
#include "app/options.h"
#include "console/log.h"
#include "console/utility.h"
#include "runtime/language.h"
#include "runtime/settings.h"

#include <gtest/gtest.h>

namespace {

using Args = std::vector<std::string>;

TEST(AppOptions, GoodCommandLines) {
    struct Case {
        Args args;
        // A lambda without captures converts to this plain function pointer, so each row can carry
        // its own checks.
        void (*check)(const AppOptions&);
    } cases[] = {
        {{}, [](const AppOptions& o) {
             EXPECT_EQ(o.language, 1);
             EXPECT_EQ(o.frames, -1);
             EXPECT_EQ(o.shotEvery, 60);
             EXPECT_FALSE(o.window);
             EXPECT_FALSE(o.realtime);
         }},
        {{"--disc", "d", "--ms=m", "--host", "h", "--log", "run.log"}, [](const AppOptions& o) {
             EXPECT_EQ(o.disc, "d");
             EXPECT_EQ(o.ms, "m");
             EXPECT_EQ(o.host, "h");
             EXPECT_EQ(o.log, "run.log");
         }},
        {{"--frames", "600", "--shots", "out", "--shot-every=30", "--wav", "s.wav"}, [](const AppOptions& o) {
             EXPECT_EQ(o.frames, 600);
             EXPECT_EQ(o.shots, "out");
             EXPECT_EQ(o.shotEvery, 30);
             EXPECT_EQ(o.wav, "s.wav");
         }},
        {{"--lang", "zh-s"}, [](const AppOptions& o) { EXPECT_EQ(o.language, 11); }},
        {{"--lang", "ja"}, [](const AppOptions& o) { EXPECT_EQ(o.language, 0); }},
        {{"--lang=7"}, [](const AppOptions& o) { EXPECT_EQ(o.language, 7); }},
        {{"--nickname", "Ana Lúcia", "--pad-script", "p.txt"}, [](const AppOptions& o) {
             EXPECT_EQ(o.nickname, "Ana Lúcia");
             EXPECT_EQ(o.padScript, "p.txt");
         }},
        {{"--until", "game: full time", "--until=select: set-up menu"}, [](const AppOptions& o) {
             EXPECT_EQ(o.until, (std::vector<std::string>{"game: full time", "select: set-up menu"}));
         }},
        {{"--window"}, [](const AppOptions& o) { EXPECT_TRUE(o.window && o.realtime); }},
        {{"--realtime"}, [](const AppOptions& o) { EXPECT_TRUE(o.realtime && !o.window); }},
        {{"--no-draw", "--wav", "s.wav"}, [](const AppOptions& o) { EXPECT_TRUE(o.noDraw); }},
        {{}, [](const AppOptions& o) { EXPECT_FALSE(o.noDraw || o.shotsUntil); }},
        {{"--shots", "out", "--shots-until", "780"}, [](const AppOptions& o) { EXPECT_EQ(o.shotsUntil, 780); }},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        // New options for each row: the rows with no arguments check the defaults, which a value
        // left from an earlier row would spoil.
        AppOptions o;
        std::string msg;
        // The assertion ends the whole test at the first line refused, since checking options from
        // a failed parse would say little.
        ASSERT_EQ(appParseOptions(c.args, o, msg), AppParse::Run) << msg;
        c.check(o);
    }
}

// The rows include the edges of the rules: an empty value counts as a missing one for --disc= and
// --until=, 99999999999999999999 is too large even for 64 bits and must be refused rather than
// wrapped, and a nickname of 128 characters is one over the limit. Options that are good by
// themselves can also fail together, as --no-draw with --shots does.
TEST(AppOptions, BadCommandLinesSayWhatIsWrong) {
    struct Case {
        Args args;
        // Only a part of the message, looked up with find, so the wording around it may change
        // without breaking the row.
        const char* says;
    } cases[] = {
        {{"--bogus"}, "unknown option --bogus"},
        {{"disc"}, "unexpected argument disc"},
        {{"--disc"}, "--disc needs a value"},
        {{"--disc="}, "--disc needs a value"},
        {{"--until="}, "--until needs a value"},
        {{"--frames", "0"}, "--frames needs a whole number"},
        {{"--frames", "-3"}, "--frames needs a whole number"},
        {{"--frames", "12x"}, "--frames needs a whole number"},
        {{"--frames", "99999999999999999999"}, "--frames needs a whole number"},
        {{"--shot-every", ""}, "--shot-every needs a whole number"},
        {{"--lang", "xx"}, "unknown language \"xx\""},
        {{"--lang", "12"}, "unknown language"},
        {{"--window=1"}, "--window takes no value"},
        {{"--nickname", std::string(128, 'n')}, "longer than 127"},
        {{"--no-draw", "--shots", "out"}, "--no-draw draws nothing: no --shots"},
        {{"--window", "--no-draw"}, "--no-draw draws nothing: no --window"},
        {{"--shots-until", "100"}, "--shots-until needs --shots DIR"},
        {{"--shots", "out", "--shots-until", "0"}, "--shots-until needs a whole number"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        AppOptions o;
        std::string msg;
        // Unlike the good lines, a wrong result here does not stop the loop, so one run reports
        // every failing row.
        EXPECT_EQ(appParseOptions(c.args, o, msg), AppParse::Error);
        EXPECT_NE(msg.find(c.says), std::string::npos) << msg;
    }
}

TEST(AppOptions, HelpAndVersionAndDefaults) {
    AppOptions o;
    std::string msg;
    // Help is the result even though a valid option stands before it. The same options object
    // serves the next call too, as only the returned value matters here.
    EXPECT_EQ(appParseOptions({"--frames", "5", "--help"}, o, msg), AppParse::Help);
    EXPECT_EQ(appParseOptions({"--version"}, o, msg), AppParse::Version);
    EXPECT_NE(appUsage().find("Z = cross"), std::string::npos);

    AppOptions d;
    // With nothing set, all three directories are placed under the base directory.
    appApplyDefaults(d, "/opt/b");
    EXPECT_EQ(d.disc, "/opt/b/disc");
    EXPECT_EQ(d.ms, "/opt/b/ms0");
    EXPECT_EQ(d.host, "/opt/b/host0");  // beside the card, never the disc
    EXPECT_TRUE(d.hostDefaulted);
    AppOptions c;
    // A card directory given by the user moves the host default along: it is put beside the card,
    // so /var/card gives /var/host0 and not /opt/b/host0.
    c.ms = "/var/card";
    appApplyDefaults(c, "/opt/b");
    EXPECT_EQ(c.host, "/var/host0");
    AppOptions g;
    g.disc = "x";
    g.host = "y";
    // Values already set are kept as they are, and the flag stays false because the host directory
    // was given.
    appApplyDefaults(g, "/opt/b");
    EXPECT_EQ(g.disc, "x");
    EXPECT_EQ(g.host, "y");
    EXPECT_FALSE(g.hostDefaulted);
}

// Each code sets the console's system language and, through start-up, the
// game's text and sound language: every language the program offers has a
// code, and a system language without a game language of its own says which
// one it gets.
TEST(AppOptions, LanguageCodesReachEveryOfferedLanguage) {
    struct Case {
        const char* code;
        // The console and the game number their languages differently: "it" is 5 for the system
        // and 3 for the game. "el" has system language 1, the same as "en", and reaches game
        // language 13 only through the separate gameLanguage option.
        int system;
        u32 game;
        const char* says;   // the start-up's line, or null for none
    } cases[] = {
        {"it", 5, 3, nullptr},
        {"es", 3, 4, nullptr},
        {"pt", 7, 10, nullptr},
        {"el", 1, 13, "languages: game language 13 chosen over system language 1"},
        {"en", 1, 4, "languages: system language 1 has no game language of its own: game language 4, the default"},
        {"zh-t", 10, 4, "languages: system language 10 has no game language"},
        {"5", 5, 3, nullptr},
    };
    logCapture(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        AppOptions o;
        std::string msg;
        ASSERT_EQ(appParseOptions({"--lang", c.code}, o, msg), AppParse::Run) << msg;
        EXPECT_EQ(o.language, c.system);
        // Emptied for each row, so that a line logged for an earlier language cannot satisfy this
        // row's check or break the check for silence.
        logClearCaptured();
        // The system language, the chosen game language and the list of offered languages all go
        // in before sysInitLanguage, which settles the game's language from them.
        utility::setLanguage(o.language);
        sysSetHostLanguage(o.gameLanguage);
        rtbLangListBuild();
        sysInitLanguage();
        EXPECT_EQ(cfgGet(0), c.game);
        EXPECT_EQ(cfgGet(1), c.game);
        if (c.says) {
            EXPECT_TRUE(logContains(c.says));
        } else {
            // The message is built only when the check fails, and then there is at least one
            // captured line, so front() has something to return.
            EXPECT_TRUE(logCaptured().empty()) << logCaptured().front();
        }
    }
    // A chosen language the program does not offer leaves the system's choice.
    logClearCaptured();
    utility::setLanguage(5);
    // The list built in the loop is still in place and does not offer 0, so system language 5
    // decides and gives game language 3, as in the "it" row.
    sysSetHostLanguage(0);
    sysInitLanguage();
    EXPECT_EQ(cfgGet(1), 3u);
    EXPECT_TRUE(logContains("languages: game language 0 is not offered: system language 5 decides (game language 3)"));
    // Without these resets, later tests in the same process would start with capture on, the built
    // list and system language 5.
    logCapture(false);
    sysSettingsResetForTest();
    rtbLangListClear();
    utility::setLanguage(1);
}

}  // namespace
