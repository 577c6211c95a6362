// qal-text: inspects message files and converts texts through the program's
// own decoder and string conversions.
//
//   qal-text decode MSGFILE           every message, as message source (UTF-8); plain or packed
//   qal-text encode SOURCE MSGFILE    a message file from message source
//   qal-text cp932 to-utf8            standard input, line by line, CP932 to UTF-8
//   qal-text cp932 from-utf8          standard input, line by line, UTF-8 to CP932
#include "console/memory.h"
#include "font_writer.h"
#include "gfx2d/message_files.h"
#include "gfx2d/text_convert.h"
#include "gfx2d/text_decoder.h"
#include "runtime/heap.h"
#include "runtime/packed_file.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Converts message files to editable source text and back, and filters lines between CP932 and
// UTF-8. The decode path brings the file into the console heap, expands it if packed, lets the
// message code build its table and prints each text through sourceForm. The encode path parses the
// source, builds the file in memory and renames it into place. The cp932 filter carries on after a
// problem line and reports it in the exit status. sourceForm relies on the shared gTextCharState,
// which describes the character last passed to tdecNext.
constexpr const char* kUsage =
    "usage: qal-text decode MSGFILE\n"
    "       qal-text encode SOURCE MSGFILE\n"
    "       qal-text cp932 to-utf8|from-utf8   (standard input to standard output)\n";

int usage() {
    std::fputs(kUsage, stderr);
    return 2;
}

bool readFile(const char* path, std::vector<u8>* out) {
    std::ifstream f(path, std::ios::binary);
    if (!f) return false;
    out->assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
    return true;
}

// One text in the source form: characters as they are, controls and escapes
// spelt out so that encode reads them back.
std::string sourceForm(const char* text) {
    std::string out;
    // Clears what the previous text may have left in the shared decoder state.
    tdecResetState();
    // The loop has no condition of its own: it ends at TDEC_END, and every other character moves p
    // on by the length the decoder reported.
    for (const char* p = text;;) {
        tdecNext(p);
        const TextCharState& s = gTextCharState;
        if (s.printable) {
            // A backslash and an opening brace start escapes in the source form, so they are
            // doubled. Other characters are copied by their full length, which keeps multi-byte
            // codes whole.
            if (*p == '\\') out += "\\\\";
            else if (*p == '{') out += "{{";
            else out.append(p, s.srcLen);
        } else {
            char buf[32];
            switch (s.kind) {
            case TDEC_END: return out;
            case TDEC_NEWLINE: out += "\\n"; break;
            case TDEC_TAB: std::snprintf(buf, sizeof buf, "{tab:%d}", s.tabWidth); out += buf; break;
            // Colour, font and spacing codes keep their value after two lead bytes, the inline
            // code after one. The letter in the braces replaces those lead bytes.
            case TDEC_COLOUR: out += "{c:" + std::string(p + 2, 8) + "}"; break;
            case TDEC_FONT: out += "{m:" + std::string(p + 2, 3) + "}"; break;
            case TDEC_SPACING: out += "{w:" + std::string(p + 2, 2) + "}"; break;
            case TDEC_INLINE: out += "{i:" + std::string(p + 1, 2) + "}"; break;
            // Any other control is spelt out byte by byte, so the two bytes 1b 41 become
            // {x:1b}{x:41}.
            default:
                for (int i = 0; i < s.srcLen; ++i) {
                    std::snprintf(buf, sizeof buf, "{x:%02x}", u8(p[i]));
                    out += buf;
                }
            }
        }
        p += s.srcLen;
    }
}

void startMemory() {
    mem::init();
    memInit();
    memCreateHeap(1, mem::kStaticEnd, 0x09C00000);   // above the static records
    memSetCurrentHeap(1);
}

int decode(const char* path) {
    std::vector<u8> bytes;
    if (!readFile(path, &bytes)) {
        std::fprintf(stderr, "qal-text: cannot open %s\n", path);
        return 1;
    }
    startMemory();
    u32 size = u32(bytes.size());
    // The disc holds message files packed; the loader expands them before the table is built.
    const auto* packed = reinterpret_cast<const PackedHeader*>(bytes.data());
    // The size limit of 16 MiB is tested before packCheck, and the stored size must match all
    // bytes after the header. A file that fails any of these tests is treated as plain.
    const bool isPacked = bytes.size() >= kPackedHeaderSize && bytes.size() <= 0x1000000 && packCheck(packed, size) &&
                          packed->storedSize == size - kPackedHeaderSize;
    const u32 want = isPacked ? packOutputSize(packed) : size;
    // Both the file and its expanded size must be within 16 MiB. A refused allocation gives the
    // same null and so the same message.
    void* block = bytes.size() <= 0x1000000 && want <= 0x1000000 ? memAllocAny(want) : nullptr;
    if (!block) {
        std::fprintf(stderr, "qal-text: %s is too large\n", path);
        return 1;
    }
    if (!isPacked) {
        // An empty vector may have a null data pointer, which memcpy must not be given.
        if (!bytes.empty()) std::memcpy(block, bytes.data(), bytes.size());
    } else if (const s64 n = packExpandInto(packed, size, block, want); n >= 0) {
        // From here size means the expanded length, which is what the table builder needs as its
        // bound.
        size = u32(n);
    } else {
        std::fprintf(stderr, "qal-text: %s: packed data damaged\n", path);
        return 1;
    }
    if (!msgBuildTable(1, block, size, 1)) {
        std::fprintf(stderr, "qal-text: %s is not a message file (a table, block or text lies outside it)\n", path);
        return 1;
    }
    const MsgTable* t = msgFindTable(1);
    std::string out;
    for (s32 i = 0; i < t->blockCount; ++i) {
        const MsgBlock* b = t->blocks.get()[i]->block.get();
        char head[32];
        std::snprintf(head, sizeof head, "[block 0x%x]\n", b->blockId);
        out += head;
        // The entries follow directly after the block header, so b + 1 is the address of the first
        // one.
        const auto* e = reinterpret_cast<const MsgEntry*>(b + 1);
        for (u32 k = 0; k < b->count; ++k) {
            char id[32];
            // The short id is shown only when it is not zero: entry 12 with short id 3 starts with
            // 12/3, without one with just 12.
            if (e[k].shortId) std::snprintf(id, sizeof id, "%d/%u = ", e[k].entryId, e[k].shortId);
            else std::snprintf(id, sizeof id, "%d = ", e[k].entryId);
            out += id + sourceForm(reinterpret_cast<const char*>(uintptr_t(e[k].text))) + "\n";
        }
    }
    std::fwrite(out.data(), 1, out.size(), stdout);
    return 0;
}

int encode(const char* src, const char* dst) {
    std::vector<u8> bytes;
    if (!readFile(src, &bytes)) {
        std::fprintf(stderr, "qal-text: cannot open %s\n", src);
        return 1;
    }
    std::vector<msgw::Block> blocks;
    std::string err;
    if (!msgw::parseSource(std::string(bytes.begin(), bytes.end()), &blocks, &err)) {
        std::fprintf(stderr, "qal-text: %s: %s\n", src, err.c_str());
        return 1;
    }
    std::vector<u8> file = msgw::writeMessages(blocks);
    std::string tmp = std::string(dst) + ".part";
    {
        // The inner scope closes the stream before the rename below.
        std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
        f.write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
        if (!f) {
            std::remove(tmp.c_str());
            std::fprintf(stderr, "qal-text: cannot write %s\n", dst);
            return 1;
        }
    }
    if (std::rename(tmp.c_str(), dst) != 0) {
        std::remove(tmp.c_str());
        std::fprintf(stderr, "qal-text: cannot write %s\n", dst);
        return 1;
    }
    return 0;
}

// Prints one output line for each input line, so line numbers match on both sides. A line that is
// cut short or holds a character without a CP932 code sets the status to 1, and the rest of the
// input is still converted.
int cp932(bool toUtf8) {
    int status = 0;
    std::string line;
    int n = 0;
    // One buffer serves all lines and both directions; the extra byte is for the terminator.
    std::vector<char> out(kCnvUtf8OutMax + 1);
    while (std::getline(std::cin, line)) {
        ++n;
        if (toUtf8) {
            // A character takes at least one byte in CP932, so the line's byte count plus a
            // terminator is room enough.
            std::vector<u16> units(line.size() + 1);
            // This conversion is made only for its count; the printed text comes from the separate
            // call below.
            if (cnvCp932ToUcs2N(line.c_str(), units.data(), int(units.size())) > kCnvMaxChars) {
                std::fprintf(stderr, "qal-text: line %d: more than %d characters, the rest is dropped\n", n, kCnvMaxChars);
                status = 1;
            }
            cnvCp932ToUtf8(line.c_str(), out.data());
        } else {
            std::vector<u16> units(line.size() + 1);
            int count = cnvUtf8ToUcs2N(line.c_str(), units.data(), int(units.size()));
            if (count > kCnvMaxChars) {
                std::fprintf(stderr, "qal-text: line %d: more than %d characters, the rest is dropped\n", n, kCnvMaxChars);
                status = 1;
            }
            // Stops at kCnvMaxChars because characters past it are dropped and need no warning of
            // their own.
            for (int k = 0; k < count && k < kCnvMaxChars; ++k)
                if (!cnvUcs2HasCp932Table(units[size_t(k)])) {
                    std::fprintf(stderr, "qal-text: line %d: U+%04X has no CP932 code and is passed on unchanged\n", n,
                                 units[size_t(k)]);
                    status = 1;
                }
            cnvUtf8ToCp932(line.c_str(), out.data());
        }
        std::fputs(out.data(), stdout);
        std::fputc('\n', stdout);
    }
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (argc == 3 && std::strcmp(argv[1], "decode") == 0) return decode(argv[2]);
    if (argc == 4 && std::strcmp(argv[1], "encode") == 0) return encode(argv[2], argv[3]);
    // An unknown direction leaves this block and ends in the usage text.
    if (argc == 3 && std::strcmp(argv[1], "cp932") == 0) {
        if (std::strcmp(argv[2], "to-utf8") == 0) return cp932(true);
        if (std::strcmp(argv[2], "from-utf8") == 0) return cp932(false);
    }
    return usage();
}
