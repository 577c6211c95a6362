/*
 * Turns an editable text source of messages into a binary message file. parseSource splits the
 * source into blocks and entries and passes each entry's text through encodeText, which replaces
 * escapes and brace tags with control bytes. writeMessages then lays out each block with
 * blockBytes, packs it and adds it to a relocatable container. Bad source is reported during
 * parsing through a false result and a message; the writing half checks nothing.
 */
#include "font_writer.h"
#include "packed_writer.h"

#include <cstdlib>
#include <cstring>
#include <sstream>

namespace msgw {

namespace {

void put32(std::vector<u8>& b, size_t at, u32 v) { std::memcpy(b.data() + at, &v, 4); }

// An 8-byte header, one 12-byte record per entry, then the zero-terminated texts, padded to a
// multiple of 4.
std::vector<u8> blockBytes(const Block& b) {
    std::vector<u8> out(8 + b.entries.size() * 12, 0);
    put32(out, 0, u32(b.entries.size()));
    std::memcpy(out.data() + 4, &b.blockId, 2);
    for (size_t k = 0; k < b.entries.size(); ++k) {
        const Entry& e = b.entries[k];
        size_t rec = 8 + k * 12;
        std::memcpy(out.data() + rec, &e.id, 2);
        std::memcpy(out.data() + rec + 2, &e.shortId, 2);
        // Text offsets count from the block's start and must be taken before the text is appended.
        // With two entries the first text lies at 8 + 24 = 32; if it is "Hi", the second lies at
        // 35.
        put32(out, rec + 8, u32(out.size()));
        out.insert(out.end(), e.text.begin(), e.text.end());
        out.push_back(0);
    }
    while (out.size() % 4) out.push_back(0);
    return out;
}

// Accepts lower case only, and an empty string passes, so callers check the length as well.
bool isHex(const std::string& s) {
    for (char c : s)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

// Base 0 lets the prefix choose: 0x10 is 16, 010 is 8. Trailing characters fail, and *out may be
// changed even then.
bool parseNumber(const std::string& s, long* out) {
    if (s.empty()) return false;
    char* end = nullptr;
    *out = std::strtol(s.c_str(), &end, 0);
    return end && *end == 0;
}

std::string trim(const std::string& s) {
    size_t a = s.find_first_not_of(" \t\r"), b = s.find_last_not_of(" \t\r");
    return a == std::string::npos ? "" : s.substr(a, b - a + 1);
}

}  // namespace

std::vector<u8> writeMessages(const std::vector<Block>& blocks, bool compress) {
    packw::RelocBlockWriter w(u32(blocks.size()));
    for (size_t i = 0; i < blocks.size(); ++i) {
        std::vector<u8> raw = blockBytes(blocks[i]);
        std::vector<u8> packed = compress ? packw::packZlib(raw) : packw::packStored(raw);
        w.add(u32(i), packed.data(), packed.size(), 16);
    }
    return w.finish();
}

// On failure *out holds the part encoded so far. A backslash at the very end and a lone } are kept
// as they are.
bool encodeText(const std::string& in, std::string* out, std::string* error) {
    out->clear();
    for (size_t i = 0; i < in.size(); ++i) {
        char c = in[i];
        if (c == '\\' && i + 1 < in.size()) {
            char n = in[++i];
            if (n == 'n') *out += '\n';
            else if (n == '\\') *out += '\\';
            else { *error = std::string("unknown escape \\") + n; return false; }
            continue;
        }
        if (c != '{') { *out += c; continue; }
        if (i + 1 < in.size() && in[i + 1] == '{') { *out += '{'; ++i; continue; }
        size_t close = in.find('}', i);
        if (close == std::string::npos) { *error = "unclosed {"; return false; }
        std::string body = in.substr(i + 1, close - i - 1);
        size_t colon = body.find(':');
        std::string key = body.substr(0, colon), val = colon == std::string::npos ? "" : body.substr(colon + 1);
        // The literal is split because a hex escape takes every hex digit after it, and c is one.
        if (key == "c" && val.size() == 8 && isHex(val)) *out += "\x11" "c" + val;
        else if (key == "m" && val.size() == 3) *out += "\x11" "m" + val;
        else if (key == "w" && val.size() == 2 && isHex(val)) *out += "\x11" "w" + val;
        else if (key == "i" && val.size() == 2 && std::strchr("jklpnoqr", val[0]) && val[1] >= 'a' && val[1] <= 'z')
            *out += "\x11" + val;
        else if (key == "tab") {
            long n;
            // The operand is stored as one signed byte; zero is refused because it would end the
            // text early. {tab:-8} becomes 09 F8.
            if (!parseNumber(val, &n) || n < -128 || n > 127 || n == 0) { *error = "bad tab " + val; return false; }
            *out += '\t';
            *out += char(n);
        } else {
            *error = "unknown {" + body + "}";
            return false;
        }
        i = close;
    }
    return true;
}

// On failure *out keeps the blocks and entries read before the bad line.
bool parseSource(const std::string& source, std::vector<Block>* out, std::string* error) {
    std::istringstream in(source);
    std::string line;
    int n = 0;
    out->clear();
    auto fail = [&](const std::string& m) {
        *error = "line " + std::to_string(n) + ": " + m;
        return false;
    };
    while (std::getline(in, line)) {
        ++n;
        std::string t = trim(line);
        if (t.empty() || t[0] == '#') continue;
        if (t[0] == '[') {
            long id;
            // Dropping 7 characters in front and the bracket behind leaves the number: "[block
            // 12]" gives "12".
            if (t.back() != ']' || t.compare(0, 7, "[block ") != 0 || !parseNumber(trim(t.substr(7, t.size() - 8)), &id) ||
                id < 0 || id > 0xFFFF)
                return fail("expected [block ID]");
            out->push_back({u16(id), {}});
            continue;
        }
        if (out->empty()) return fail("an entry before any [block]");
        // Searches the untrimmed line, so trailing spaces stay in the text; only the first =
        // separates, so the text may contain more.
        size_t eq = line.find('=');
        if (eq == std::string::npos) return fail("expected ID = text");
        std::string head = trim(line.substr(0, eq));
        std::string text = line.substr(eq + 1);
        // Only one space after the = is dropped; a second one belongs to the text.
        if (!text.empty() && text[0] == ' ') text.erase(0, 1);
        while (!text.empty() && text.back() == '\r') text.pop_back();
        long id, shortId = 0;
        size_t slash = head.find('/');
        // Signed and unsigned spellings are both allowed and meet in the s16 cast: 65535 and -1
        // give the same id.
        if (!parseNumber(trim(head.substr(0, slash)), &id) || id < -32768 || id > 0xFFFF) return fail("bad entry id");
        if (slash != std::string::npos && (!parseNumber(trim(head.substr(slash + 1)), &shortId) || shortId < 0 || shortId > 0xFFFF))
            return fail("bad short-form id");
        Entry e;
        e.id = s16(id);
        e.shortId = u16(shortId);
        std::string why;
        if (!encodeText(text, &e.text, &why)) return fail(why);
        out->back().entries.push_back(std::move(e));
    }
    return true;
}

}  // namespace msgw
