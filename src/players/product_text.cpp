#include "players/product_text.h"

#include "runtime/settings.h"

namespace {

constexpr int kLanguages = 19;
constexpr int kKinds = 11;

struct TitleRecord {
    const char* text;
    u32 zero;
};

constexpr const char* kMixed = "Corvanta 2018";
constexpr const char* kUpper = "CORVANTA 2018";
constexpr const char* kCode = "QAL2018";
constexpr const char* kCodeLower = "qal2018";
constexpr const char* kName = "Corvanta";
constexpr const char* kShort = "QAL";

constexpr const char* kKindText[kKinds] = {kMixed, kUpper, kMixed, kUpper, kCode, kCodeLower,
                                           kName,  kShort, kMixed, kMixed, kCode};

// One table per form, one record per text language; every language holds the same text.
struct TitleTables {
    TitleRecord rec[kKinds][kLanguages];
    constexpr TitleTables() : rec{} {
        for (int k = 0; k < kKinds; ++k)
            for (int l = 0; l < kLanguages; ++l) rec[k][l] = {kKindText[k], 0};
    }
};
constexpr TitleTables kTables;

}  // namespace

const char* sysProductText(int kind) {
    if (kind < 0 || kind >= kKinds) kind = 0;
    // a language setting past the tables reads the first language
    u32 lang = cfgGet(1);
    if (lang >= u32(kLanguages)) lang = 0;
    return kTables.rec[kind][lang].text;
}
