// The sample disc being built, and how content kinds add themselves to it.
//
// Each content kind is one file tools/mkdisc/content_NAME.cpp with a function
// that receives the disc and adds members to archives, registered statically:
//
//     #include "disc.h"
//     static void addFonts(mkdisc::Disc& disc) {
//         disc.add(mkdisc::kCommonText, 25, fontBytes(25), "font25.bin");   // file 0x10019
//         disc.addCategory(3, 12, messages(), "msg.bin");  // each language's text archive
//     }
//     MKDISC_CONTENT(fonts, addFonts);
//
// Content functions run in the order of their names; the same member added
// twice is an error, except over a placeholder.
#pragma once

#include "console/types.h"
#include "font_writer.h"

#include <map>
#include <string>
#include <vector>

namespace mkdisc {

inline constexpr const char* kCommonSound = "0SOUND.cpk";   // category 0
inline constexpr const char* kCommonText = "0TEXT.cpk";     // category 1
inline constexpr const char* kOverlays = "OVER.cpk";        // category 4

struct Member {
    std::vector<u8> data;
    std::string name;        // file name in the archive and the file list
    bool compress = true;    // stored plain anyway when compression does not pay
    bool placeholder = false;
};

class Disc {
public:
    // The game languages whose sound and text archives the disc carries.
    const std::vector<int>& languages() const { return languages_; }
    // Archive file names of a category: 0, 1 and 4 one each; 2 (sound) and 3
    // (text) one per language of the disc.
    std::vector<std::string> archivesOf(u32 category) const;

    // A member of a named archive, by its index (the low 16 bits of the file id).
    void add(const std::string& archive, u32 index, std::vector<u8> data, std::string name = "", bool compress = true);
    // The same member in every archive of a category.
    void addCategory(u32 category, u32 index, std::vector<u8> data, std::string name = "", bool compress = true);
    // A member that later content may replace.
    void placeholder(const std::string& archive, u32 index, std::vector<u8> data, std::string name);

    // Loose files: on the disc relative to "disc0:/" and on the memory card
    // relative to "ms0:/".
    void addDiscFile(const std::string& path, std::vector<u8> data);
    void addCardFile(const std::string& path, std::vector<u8> data);

    const std::map<std::string, std::map<u32, Member>>& archives() const { return archives_; }
    const std::map<std::string, std::vector<u8>>& discFiles() const { return discFiles_; }
    const std::map<std::string, std::vector<u8>>& cardFiles() const { return cardFiles_; }

private:
    std::vector<int> languages_ = {3, 4, 10, 13};
    std::map<std::string, std::map<u32, Member>> archives_;
    std::map<std::string, std::vector<u8>> discFiles_;
    std::map<std::string, std::vector<u8>> cardFiles_;
};

using ContentFn = void (*)(Disc& disc);

struct ContentRegistrar {
    ContentRegistrar(const char* name, ContentFn fn);
};

struct Content {
    std::string name;
    ContentFn fn;
};
// Every registered content kind, sorted by name.
std::vector<Content> contents();

// The number separators of a game language's texts.
const char* thousandsOf(int language);
const char* decimalOf(int language);

// The archive names of a game language (row = language + 1); empty when none.
std::string soundArchiveOf(int language);
std::string textArchiveOf(int language);

// The blocks with the wireless set-up's texts in a game language of the given
// block ids merged in: a file resident during the set-up holds each such block whole.
std::vector<msgw::Block> withAdhocTexts(std::vector<msgw::Block> blocks, int language, const std::vector<u16>& ids);

// The blocks with block 0xc8's options help lines in a game language merged in.
std::vector<msgw::Block> withOptionsHelp(std::vector<msgw::Block> blocks, int language);

// A packed message file from a message source in a game language. Blocks
// named in residentBlocks are whole in every file that carries them (the
// loader keeps only the first loaded copy of a block id), so the set-up's
// texts and, for block 0xc8, the options' help lines join them.
std::vector<u8> messageFile(const std::string& source, int language = 0, const std::vector<u16>& residentBlocks = {});

}  // namespace mkdisc

#define MKDISC_CONTENT(name, fn) static ::mkdisc::ContentRegistrar mkdiscContent_##name(#name, fn)
