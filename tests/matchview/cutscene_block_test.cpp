// Cut-scene script blocks: a block laid out byte by byte from the format's
// table, the listing and assembler round trip, and every refusal of the check.
#include "matchview/cutscene.h"
#include "matchview/cutscene_block.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Builds a small script block by hand and checks the listing, the assembler and the block check
// against it. The four writers below append or overwrite little-endian words in a byte vector,
// handBlock uses them to lay out two scripts, and the tests damage copies of that block at known
// offsets. An empty string from check means the block was accepted. The last test turns to the
// compiled-in block, which must be installed before scripts can be looked up by name.
void w32(std::vector<u8>& v, u32 x) {
    for (int i = 0; i < 4; ++i) v.push_back(u8(x >> (8 * i)));
}
// An instruction is five words, 20 bytes: the opcode at +0 and arguments at +4, +8, +12 and +16.
// Unused arguments are written as 0, and the check refuses a value in one the opcode does not
// read.
void insn(std::vector<u8>& v, u32 op, u32 a0 = 0, u32 a1 = 0, u32 a2 = 0, u32 a3 = 0) {
    for (u32 x : {op, a0, a1, a2, a3}) w32(v, x);
}
// A script header is 32 bytes: first instruction offset, 24-byte name, word. Copying at most 23
// characters into the zeroed array keeps the name terminated.
void header(std::vector<u8>& v, u32 first, const char* name, u32 word) {
    w32(v, first);
    char n[24] = {};
    std::strncpy(n, name, 23);
    v.insert(v.end(), n, n + 24);
    w32(v, word);
}
// Overwrites four bytes in place, so the vector must already reach at + 4.
void patch(std::vector<u8>& v, u32 at, u32 x) {
    for (int i = 0; i < 4; ++i) v[at + i] = u8(x >> (8 * i));
}

// "First": SetSubject 5, Jump "Second", End; "Second": ShotFramed, End, then
// the rule list {7, 20} {0, 0}; the header table.
std::vector<u8> handBlock() {
    // Offsets count from the start of the block. The 20-byte block header puts First's
    // instructions at 20, 40 and 60 and its header at 80; Second's follow at 112 and 132, with its
    // header at 80 + 32 + 40 = 152. Inserting anything moves the offsets the tests patch.
    std::vector<u8> v;
    w32(v, 0x42535645);  // "EVSB"
    w32(v, 1);
    w32(v, 2);
    w32(v, 0);           // table offset, patched
    w32(v, 0);           // size, patched
    insn(v, 23, 5);      // 20
    insn(v, 2, 152);     // 40: the second script's header
    insn(v, 0);          // 60
    header(v, 20, "First", 0);   // 80
    insn(v, 11);         // 112
    insn(v, 0);          // 132
    header(v, 112, "Second", 5); // 152
    for (u8 b : {7, 20, 0, 0}) v.push_back(b);   // 184
    // Taken before the table words are appended, so it is 188; the size patched in afterwards
    // includes the two entries and is 196.
    const u32 table = u32(v.size());
    w32(v, 80);
    w32(v, 152);
    patch(v, 12, table);
    patch(v, 16, u32(v.size()));
    return v;
}

std::string check(const std::vector<u8>& v) { return evsCheckBlock(v.data(), u32(v.size()), nullptr); }

TEST(CutsceneBlock, AHandLaidBlockPassesListsAndAssemblesBackToTheSameBytes) {
    const std::vector<u8> v = handBlock();
    ASSERT_EQ(check(v), "");
    const std::string text = evsDisassemble(v.data(), u32(v.size()), nullptr);
    // First has word 0 and is listed without a word, while Second shows its 5. The closing End
    // instruction becomes the line "end".
    EXPECT_NE(text.find("script First\n    SetSubject 5\n    Jump @Second\nend\n"), std::string::npos) << text;
    EXPECT_NE(text.find("script Second word 5\n    ShotFramed\nend\nrules 7 20 0 0\n"), std::string::npos) << text;
    std::vector<u8> back;
    std::string err;
    ASSERT_TRUE(evsAssemble(text, &back, &err)) << err;
    EXPECT_EQ(back, v);
}

TEST(CutsceneBlock, TheCheckRefusesEachFault) {
    const std::vector<u8> good = handBlock();
    struct Case {
        const char* what;
        u32 at, value;
    } cases[] = {
        {"bad magic", 0, 0x11111111},
        {"version", 4, 2},
        {"script count", 8, 0},
        {"size field", 16, 999},
        {"header table", 12, 3},
        {"opcode above 78", 20, 79},
        {"missing End", 132, 13},
        {"reference to no header", 44, 112},
        {"argument the opcode does not read", 28, 1},
        {"first instruction reference", 80, 40},
        {"subject id above 29", 24, 30},
    };
    // A fresh copy per case keeps one damaged word from hiding another. For example, 44 is the
    // Jump's argument, and 112 is a real instruction but no header; 80 is First's start, and 40 is
    // an instruction inside that script.
    for (const Case& c : cases) {
        std::vector<u8> v = good;
        patch(v, c.at, c.value);
        EXPECT_NE(check(v), "") << c.what;
    }
    // Label 0 is none in every form that names a label (Goto, GotoIfTrue,
    // GotoIfFalse, GotoEither's either label, Label); label 5 is a label.
    struct LabelCase {
        u32 op, a0, a1;
        bool refused;
    } labels[] = {{6, 0, 0, true},  {7, 0, 0, true},  {8, 0, 0, true}, {9, 0, 5, true},
                  {9, 5, 0, true},  {10, 0, 0, true}, {6, 5, 0, false}, {9, 5, 6, false}};
    // The patches replace Second's opening ShotFramed at 112, hence "script 1: instruction 0" in
    // the message. Goto 5 is accepted although Second holds no Label 5, so the check does not
    // demand that the target exists.
    for (const LabelCase& c : labels) {
        std::vector<u8> v = good;
        patch(v, 112, c.op);
        patch(v, 116, c.a0);
        patch(v, 120, c.a1);
        const std::string said = check(v);
        EXPECT_EQ(said.empty(), !c.refused) << c.op << " " << c.a0 << " " << c.a1 << ": " << said;
        EXPECT_TRUE(!c.refused || said.find("script 1: instruction 0 uses label 0") != std::string::npos) << said;
    }
    std::vector<u8> v = good;
    // Byte 186 is the kind of the closing {0, 0} pair. With 9 there, no pair of kind 0 is left
    // before the table at 188.
    v[186] = 9;       // a rule list without its end
    EXPECT_NE(check(v), "");
    v = good;
    // First's name starts at 84, four bytes into its header; Second's starts at 156.
    v[84] = 0;        // an empty name
    EXPECT_NE(check(v), "");
    v = good;
    std::memcpy(&v[156], "First\0", 6);   // two scripts of one name
    EXPECT_NE(check(v), "");
    v = good;
    v[86] = ' ';      // a name the listing could not give back
    EXPECT_NE(check(v), "");
    // The length passed is 192 while the size field still says 196, and the last table entry is
    // cut off.
    EXPECT_NE(evsCheckBlock(good.data(), u32(good.size()) - 4, nullptr), "");
    EXPECT_NE(evsCheckBlock(nullptr, 0, nullptr), "");
}

// Matching a piece of the message as well as the failure shows that a source was refused for the
// intended reason. Scripts and instructions are numbered from 0 in these messages.
TEST(CutsceneBlock, TheAssemblerRefusesWhatTheDirectorCannotRun) {
    struct Case {
        const char* what;
        const char* src;
        const char* says;
    } cases[] = {
        {"unknown opcode", "script A\n    Fly 1\nend\n", "unknown opcode"},
        {"unknown script", "script A\n    Jump @B\nend\n", "no script named B"},
        {"pick rank 0", "script A\n    PickSubject 0\nend\n", "rank 0"},
        {"jump cycle", "script A\n    Jump @B\nend\nscript B\n    Jump @A\nend\n", "reaches itself"},
        {"call cycle", "script A\n    Call @A\nend\n", "reaches itself"},
        {"five call levels",
         "script A\n    Call @B\nend\nscript B\n    Call @C\nend\nscript C\n    Call @D\nend\nscript D\n    Call @E\nend\n"
         "script E\n    ShotFramed\nend\n",
         "nest past"},
        {"four decimals", "script A\n    SetTrackingGain 0.1234\nend\n", "three decimals"},
        {"no end", "script A\n    ShotFramed\n", "no end"},
        {"long name", "script ABCDEFGHIJKLMNOPQRSTUVWXYZ\nend\n", "longer than 23"},
        {"open rule list", "script A\nend\nrules 7 20\n", "kind 0"},
        {"goto label 0", "script A\n    Jump @B\nend\nscript B\n    Goto 0\nend\n", "script 1: instruction 0 uses label 0"},
        {"goto-if-true label 0", "script A\n    ShotFramed\n    GotoIfTrue 0\nend\n", "script 0: instruction 1 uses label 0"},
        {"goto-if-false label 0", "script A\n    GotoIfFalse 0\nend\n", "uses label 0"},
        {"goto-either first label 0", "script A\n    GotoEither 0, 5\n    Label 5\nend\n", "uses label 0"},
        {"goto-either second label 0", "script A\n    GotoEither 5, 0\n    Label 5\nend\n", "uses label 0"},
        {"label 0", "script A\n    Label 0\nend\n", "uses label 0"},
    };
    for (const Case& c : cases) {
        std::vector<u8> out;
        std::string err;
        EXPECT_FALSE(evsAssemble(c.src, &out, &err)) << c.what;
        EXPECT_NE(err.find(c.says), std::string::npos) << c.what << ": " << err;
    }
    // four levels of calls are the most the interpreter has
    std::vector<u8> out;
    std::string err;
    // Levels count the scripts, the outermost included: A to D is four levels through three calls
    // and passes, while the case above adds E as a fifth.
    EXPECT_TRUE(evsAssemble("script A\n    Call @B\nend\nscript B\n    Call @C\nend\nscript C\n    Call @D\nend\n"
                            "script D\n    ShotFramed\nend\n",
                            &out, &err))
        << err;
    EXPECT_TRUE(evsAssemble("script A\n    Goto 5\n    ShotFramed\n    Label 5\nend\n", &out, &err)) << err;
}

TEST(CutsceneBlock, TheCompiledInScriptsPassTheCheckAndListBackToThemselves) {
    u32 size = 0;
    const u8* b = evsBuiltinBlock(&size);
    EvsBlockInfo info;
    ASSERT_EQ(evsCheckBlock(b, size, &info), "");
    EXPECT_EQ(info.count, 61u);
    std::vector<u8> back;
    std::string err;
    // The listing must carry everything the block holds, since the assembler gets only the text
    // and has to reproduce the bytes exactly.
    ASSERT_TRUE(evsAssemble(evsDisassemble(b, size, nullptr), &back, &err)) << err;
    EXPECT_EQ(back, std::vector<u8>(b, b + size));
    ASSERT_TRUE(evsInstallBuiltinScripts());
    const EventScript* s = evsScriptByName("TmupCSZ_Normal");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->word, 5u);
    // The rule list is found from the script's header: seven pairs of kind and amount, then the
    // closing {0, 0}.
    const u8* rules = evsRuleListAfter(s);
    ASSERT_NE(rules, nullptr);
    const u8 want[16] = {7, 20, 1, 30, 2, 30, 3, 5, 4, 20, 5, 30, 6, 30, 0, 0};
    EXPECT_EQ(std::memcmp(rules, want, 16), 0);
    EXPECT_EQ(evsScriptByName("TmupC_CutEnd")->word, 2u);
    EXPECT_EQ(evsScriptByName("NoSuchScript"), nullptr);
    // a refused block leaves the installed one
    EXPECT_FALSE(evsInstallBlock(b, size - 4));
    EXPECT_NE(evsScriptByName("TmupTSC_Sel00"), nullptr);
}

}  // namespace
