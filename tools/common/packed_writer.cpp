/*
 * Writes packed files, relocatable blocks and the host file list image into byte vectors. The
 * packed forms put a 32-byte header before stored or zlib data. The block writer and the file list
 * both reserve their tables first and then point them at data appended later, by offset in a block
 * and by absolute address in the list.
 */
#include "packed_writer.h"

#include <zlib.h>

#include <cstring>
#include <stdexcept>

namespace packw {

namespace {

std::vector<u8> header(u8 method, u32 stored, u32 unpacked) {
    std::vector<u8> h(32, 0);
    h[2] = method;
    wrU32(&h[4], stored);
    wrU32(&h[8], unpacked);
    return h;
}

// Pads with zeros up to the next multiple: 12 bytes aligned to 16 become 16. An alignment of 0 or
// 1 changes nothing.
void alignTo(std::vector<u8>& b, u32 align) {
    if (align > 1) b.resize((b.size() + align - 1) / align * align, 0);
}

}  // namespace

std::vector<u8> packStored(const void* data, size_t size) {
    std::vector<u8> out = header(0, u32(size), u32(size));
    const u8* p = static_cast<const u8*>(data);
    out.insert(out.end(), p, p + size);
    return out;
}

// bound goes in as the buffer's capacity and comes back as the compressed size, which the header
// records and which limits the copy.
std::vector<u8> packZlib(const void* data, size_t size, int level) {
    uLongf bound = compressBound(uLong(size));
    std::vector<u8> z(bound);
    if (compress2(z.data(), &bound, static_cast<const Bytef*>(data), uLong(size), level) != Z_OK)
        throw std::runtime_error("packZlib: compress2 failed");
    std::vector<u8> out = header(1, u32(bound), u32(size));
    out.insert(out.end(), z.begin(), z.begin() + bound);
    return out;
}

RelocBlockWriter::RelocBlockWriter(u32 count) : count_(count), bytes_(8 + 4 * size_t(count), 0) {
    wrU32(&bytes_[0], count);
    wrU32(&bytes_[4], 8);
}

// The data must not lie inside this writer's own bytes, since appending can move them. The
// returned offset stays valid through later growth.
u32 RelocBlockWriter::append(const void* data, size_t size, u32 align) {
    alignTo(bytes_, align);
    u32 at = u32(bytes_.size());
    const u8* p = static_cast<const u8*>(data);
    bytes_.insert(bytes_.end(), p, p + size);
    return at;
}

u32 RelocBlockWriter::add(u32 index, const void* data, size_t size, u32 align) {
    u32 at = append(data, size, align);
    setEntry(index, at);
    return at;
}

// Entries that are never set keep the 0 they were built with and so read as empty.
void RelocBlockWriter::setEntry(u32 index, u32 offset) {
    if (index >= count_) throw std::out_of_range("RelocBlockWriter: entry index");
    wrU32(&bytes_[8 + 4 * size_t(index)], offset);
}

// The first 0x240 bytes are fixed slots; records, arrays and strings are appended behind them.
// addString returns an absolute address ready to store, while addWords returns an image offset, to
// which base is added when it is stored as a pointer.
std::vector<u8> fileListImage(const FileList& list, u32 base) {
    std::vector<u8> img(0x240, 0);
    // Looks up the position only after its arguments are evaluated, so a value that comes from
    // addString may grow the image first.
    auto put = [&](u32 at, u32 v) { wrU32(&img[at], v); };
    auto addString = [&](const std::string& s) {
        u32 at = u32(img.size());
        img.insert(img.end(), s.begin(), s.end());
        img.push_back(0);
        return base + at;
    };
    // Strings can end at any byte, so the words are aligned to 4 before they are reserved.
    auto addWords = [&](size_t n) {
        alignTo(img, 4);
        u32 at = u32(img.size());
        img.resize(img.size() + 4 * n, 0);
        return at;
    };
    // Category 4: {folder, unread, entries record}; entries record {unread, array}; entries {unread, name}.
    {
        u32 rec = 0x80;
        put(rec, addString(list.overlayFolder));
        u32 holder = addWords(2);
        u32 array = addWords(2 * list.overlayFiles.size());
        put(rec + 8, base + holder);
        put(holder + 4, base + array);
        for (size_t i = 0; i < list.overlayFiles.size(); i++) {
            u32 name = addString(list.overlayFiles[i]);
            put(u32(array + 8 * i + 4), name);
        }
    }
    for (const auto& [key, a] : list.archives) {
        // Row 2, kind 1 lands at 0x180 + 4 * 5 = 0x194. Kind must be 0 or 1, or it shares a slot
        // with another row; 48 slots fit before 0x240.
        u32 slot = 0x180 + 4 * (key.first * 2 + key.second);
        if (slot + 4 > 0x240) throw std::out_of_range("fileListImage: archive row");
        u32 rec = addWords(3);
        put(slot, base + rec);
        put(rec, addString(a.folder));
        u32 subHolder = addWords(2);
        // The whole array is reserved before its strings are added, so its words stay contiguous.
        u32 subArray = addWords(a.subFolders.size());
        put(rec + 4, base + subHolder);
        put(subHolder + 4, base + subArray);
        for (size_t i = 0; i < a.subFolders.size(); i++) put(u32(subArray + 4 * i), addString(a.subFolders[i]));
        u32 holder = addWords(2);
        u32 array = addWords(2 * a.entries.size());
        put(rec + 8, base + holder);
        put(holder + 4, base + array);
        for (size_t i = 0; i < a.entries.size(); i++) {
            put(u32(array + 8 * i), a.entries[i].first);
            put(u32(array + 8 * i + 4), addString(a.entries[i].second));
        }
    }
    return img;
}

}  // namespace packw
