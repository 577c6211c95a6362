// An archive file read whole on the host through the program's own table and
// member readers, for the tools.
#pragma once

#include "runtime/archive_format.h"

#include <string>
#include <vector>

struct ArchiveFile {
    std::vector<u8> bytes;
    std::vector<u8> toc, itoc, gtoc;   // the sections, copied as the kit keeps them
    CpkArchive cpk;
};

// false with a reason in *why when the file cannot be read or is not an archive.
bool archiveOpen(ArchiveFile& a, const std::string& path, std::string* why);
// A member's data as the program sees it (expanded); false with a reason.
bool archiveMemberData(const ArchiveFile& a, const CpkMember& m, std::vector<u8>& out, std::string* why);
bool archiveMemberById(const ArchiveFile& a, u32 id, std::vector<u8>& out, std::string* why);
