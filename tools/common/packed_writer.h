// Writers of the loader's formats: packed files, relocatable blocks and the
// host file list image. Used by test fixtures, mkdisc and the benchmarks.
#pragma once

#include "console/types.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace packw {

// A packed file: the 32-byte header (method 0) and the data as it is.
std::vector<u8> packStored(const void* data, size_t size);
// A packed file: the header (method 1) and a zlib stream of the data.
std::vector<u8> packZlib(const void* data, size_t size, int level = 6);
inline std::vector<u8> packStored(const std::vector<u8>& d) { return packStored(d.data(), d.size()); }
inline std::vector<u8> packZlib(const std::vector<u8>& d, int level = 6) { return packZlib(d.data(), d.size(), level); }

// A relocatable block: count, table offset 8, the table, then the members in
// the order they are added, each aligned.
class RelocBlockWriter {
public:
    explicit RelocBlockWriter(u32 count);
    // Appends a member and points entry `index` at it; returns its offset.
    u32 add(u32 index, const void* data, size_t size, u32 align = 16);
    // Appends bytes no entry points at; returns their offset.
    u32 append(const void* data, size_t size, u32 align = 4);
    void setEntry(u32 index, u32 offset);  // 0: an empty entry
    std::vector<u8>& bytes() { return bytes_; }
    const std::vector<u8>& finish() const { return bytes_; }

private:
    u32 count_;
    std::vector<u8> bytes_;
};

// The host file list image, laid out for its place at `base` (overlay area 18):
// the overlay archive's folder and file names by index (category 4), and per
// archive (row, kind) its folder, sub-folders and entries {sub-folder, name}.
struct FileListArchive {
    std::string folder;
    std::vector<std::string> subFolders;
    std::vector<std::pair<u32, std::string>> entries;  // by file index
};
struct FileList {
    std::string overlayFolder;
    std::vector<std::string> overlayFiles;               // by file index
    std::map<std::pair<u32, u32>, FileListArchive> archives;  // (row, kind)
};
std::vector<u8> fileListImage(const FileList& list, u32 base = 0x09D29800);

}  // namespace packw
