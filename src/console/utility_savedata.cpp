/*
 * Keeps a save of up to four files readable through an interrupted write: each new file goes out
 * as X.NEW, one generation above the highest on the card, and the files it replaces are removed
 * only when every new one is flushed. Writing and reading share a first half, in which scanFile
 * loads the three possible names of each file, saveDlgCheck validates them and choose settles on a
 * generation. Writing then tidies, checks the room, writes and renames, while reading copies the
 * chosen payloads to the caller. The writer's removes, renames, opens, writes and flushes pass
 * through nextOp, whose file-wide counters let one numbered operation fail or cut off the rest.
 */
#include "console/utility_savedata.h"

#include "console/io.h"
#include "console/log.h"
#include "console/memory.h"

#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr char kMagicV1[4] = {'Q', 'S', 'V', '1'};
constexpr char kMagicV2[4] = {'Q', 'S', 'V', '2'};
// Indexed by SAVEDLG_NAME_PLAIN, SAVEDLG_NAME_NEW and SAVEDLG_NAME_OLD, as is FileCopies::c, so a
// taken value serves for both.
constexpr const char* kSuffix[3] = {"", ".NEW", ".OLD"};
// What a save reads of the copies it finds to learn their generation.
constexpr u32 kScanCapacity = 4u << 20;

// The kind and number of the fault last from save to save; gOps and gCut start afresh in
// saveDlgWrite once the folder is there, so making the folder has no operation number.
int gFaultKind = savedlg::FAULT_OFF;
s64 gFaultAt = 0;
s64 gOps = 0;
bool gCut = false;

// Without separators, colons or "..", the name can only lead to an entry directly inside the
// folder. A name such as "a..b" is refused as well.
bool plainName(const char* name) {
    return name && *name && !std::strpbrk(name, "/\\:") && !std::strstr(name, "..") && std::strlen(name) < 48;
}

std::string pathOf(const char* folder, const char* name, const char* suffix = "") {
    return std::string(folder) + "/" + name + suffix;
}

// memcpy copes with any alignment: after a 5-byte payload the trailer's size word lies at offset
// 9. The words keep the machine's own byte order.
void put32(u8* p, u32 v) { std::memcpy(p, &v, 4); }
u32 get32(const u8* p) {
    u32 v;
    std::memcpy(&v, p, 4);
    return v;
}

// zlib gives its start value 0 for a null pointer, so an empty file has CRC 0 whether or not its
// data pointer is null.
u32 crcOf(const void* data, u32 size) {
    return u32(crc32(crc32(0, nullptr, 0), static_cast<const Bytef*>(data), size));
}

// The second trailer's CRC also covers the generation, so that a flipped
// generation is a damaged file rather than another save.
u32 crcWithGeneration(const void* data, u32 size, u32 generation) {
    u8 g[4];
    put32(g, generation);
    // crc32 carries on from an earlier result, so this equals one CRC over the payload followed by
    // the four generation bytes, with no joined buffer.
    return u32(crc32(uLong(crcOf(data, size)), g, 4));
}

// 0 when the folder is there, else the last refusal of the card.
int makeFolder(const char* folder) {
    // Every level is made in turn: "ms0:/A/B" makes "ms0:/A" and then "ms0:/A/B", while "ms0:" is
    // passed over because it ends in a colon.
    std::string path;
    int last = 0;
    for (const char* p = folder;; ++p) {
        if ((*p == '/' || !*p) && !path.empty() && path.back() != ':') {
            const int r = sceIoMkdir(path.c_str(), 0777);
            // Only remembered, since a folder that already exists is refused too; whether the full
            // path opens below is what decides.
            if (r < 0) last = r;
        }
        if (!*p) break;
        path += *p;
    }
    const SceUID d = sceIoDopen(path.c_str());
    if (d < 0) return last < 0 ? last : d;
    sceIoDclose(d);
    return 0;
}

// Any code but these three becomes SAVEDLG_ERR_WRITE. The tidy in saveDlgWrite relies on that to
// tell a name it cannot remove from a card that is gone, protected or full.
s32 errorOf(int r) {
    if (r == s32(SCE_ERROR_ERRNO_EROFS)) return SAVEDLG_ERR_PROTECTED;
    if (r == s32(SCE_ERROR_ERRNO_ENODEV)) return SAVEDLG_ERR_NO_CARD;
    if (r == s32(SCE_ERROR_ERRNO_ENOSPC)) return SAVEDLG_ERR_FULL;
    return SAVEDLG_ERR_WRITE;
}

// Free bytes of the card, or -1 when it does not say.
s64 freeBytes() {
    // The devctl gets the record's address as its input word and fills the record through it, so
    // the record has to lie in memory that mem::addrOf can express in 32 bits.
    static SceIoFreeSpace* rec = mem::staticRecord<SceIoFreeSpace>();
    u8 in[4];
    put32(in, mem::addrOf(rec));
    if (sceIoDevctl("ms0:", IO_DEVCTL_MS_FREE_SPACE, in, 4, nullptr, 0) < 0) return -1;
    // Widened before the first product: 200000 clusters of 64 sectors of 512 bytes make
    // 6553600000, more than 32 bits hold.
    return s64(rec->freeClusters) * rec->sectorsPerCluster * rec->bytesPerSector;
}

// --- the card operations of a save, numbered for the fault hook ---

enum class Op { Go, Fail, Cut };

// Called just before each counted operation. After a cut it answers Cut for good without counting
// on, as if the power were gone; a Fail strikes one number and the count continues.
Op nextOp() {
    if (gCut) return Op::Cut;
    ++gOps;
    if (gFaultKind != savedlg::FAULT_OFF && gOps == gFaultAt) {
        if (gFaultKind == savedlg::FAULT_CUT) {
            gCut = true;
            return Op::Cut;
        }
        return Op::Fail;
    }
    return Op::Go;
}

// errorOf maps this to SAVEDLG_ERR_WRITE, so an injected refusal takes the path of an unspecific
// card error.
constexpr int kRefused = s32(SCE_ERROR_ERRNO_EIO);

int cardRemove(const std::string& path) {
    const Op op = nextOp();
    if (op != Op::Go) return kRefused;
    const int r = sceIoRemove(path.c_str());
    // an empty folder goes too; a folder with something in it stays
    return r == s32(SCE_ERROR_ERRNO_EISDIR) ? sceIoRmdir(path.c_str()) : r;
}

int cardRename(const std::string& from, const std::string& to) {
    return nextOp() == Op::Go ? sceIoRename(from.c_str(), to.c_str()) : kRefused;
}

// A whole file under path: opened, written with its trailer, flushed.
s32 writeWhole(const std::string& path, const void* data, u32 size, u32 generation) {
    // The open, a payload that is not empty, the trailer and the flush take one number each, so a
    // file with data uses four and an empty one three. After an error the partial file stays for
    // the caller to remove.
    if (nextOp() != Op::Go) return SAVEDLG_ERR_WRITE;
    const SceUID fd = sceIoOpen(path.c_str(), PSP_O_WRONLY | PSP_O_CREAT | PSP_O_TRUNC, 0777);
    if (fd < 0) return errorOf(fd);
    u8 trailer[kSaveTrailerSize];
    saveDlgTrailer(data, size, trailer, generation);
    // The trailer goes last, so a file that stops early does not end in a trailer that fits its
    // length.
    const u8* parts[2] = {static_cast<const u8*>(data), trailer};
    const u32 sizes[2] = {size, kSaveTrailerSize};
    s32 result = SAVEDLG_OK;
    for (int i = 0; i < 2 && result == SAVEDLG_OK; ++i) {
        if (!sizes[i]) continue;
        const Op op = nextOp();
        if (op == Op::Fail) {
            result = SAVEDLG_ERR_WRITE;
            break;
        }
        // a cut stops the write half-way
        const u32 n = op == Op::Cut ? sizes[i] / 2 : sizes[i];
        // A one-byte payload cut in half leaves n at 0, and then no write is issued.
        const int w = n ? sceIoWrite(fd, parts[i], n) : 0;
        // A cut fails however much was written. Otherwise a short count without an error code is
        // taken to mean a full card.
        if (op == Op::Cut) result = SAVEDLG_ERR_WRITE;
        else if (w < 0) result = errorOf(w);
        else if (u32(w) != sizes[i]) result = SAVEDLG_ERR_FULL;
    }
    if (result == SAVEDLG_OK) {
        // The file counts as written only after the flush, because saveDlgWrite gives up the old
        // generation on the strength of this result.
        const int f = nextOp() == Op::Go ? io::flush(fd) : kRefused;
        if (f < 0) result = errorOf(f);
    }
    sceIoClose(fd);
    return result;
}

// --- what the card holds of a file ---

struct Copy {
    bool present = false;   // the name exists
    bool regular = false;   // ... as a file
    bool whole = false;     // ... with its trailer checked (or a plain image)
    // Accepted by its length alone, with no CRC behind it.
    bool unchecked = false;
    // Stays 0 for a QSV1 trailer or a plain image, which carry no generation.
    u32 generation = 0;
    u32 payload = 0;
    // The whole file, trailer included; the content is its first payload bytes.
    std::vector<u8> bytes;
    std::string why;        // for a copy refused
};

struct FileCopies {
    Copy c[3];
    // Damaged files count too, which separates a file whose copies are all bad from one that is
    // not on the card.
    bool anyFile() const { return c[0].regular || c[1].regular || c[2].regular; }
};

// Every early return leaves whole false, and why gives the reason unless the name is simply
// absent. Generation, payload and bytes mean something only when whole is set.
Copy scanCopy(const std::string& path, u32 capacity, u32 plainSize) {
    Copy c;
    SceIoStat st{};
    if (sceIoGetstat(path.c_str(), &st) < 0) return c;
    c.present = true;
    if ((st.st_mode & FIO_S_IFMT) != FIO_S_IFREG) {
        c.why = (st.st_mode & FIO_S_IFMT) == FIO_S_IFDIR ? "a folder, not a file" : "not a plain file";
        return c;
    }
    c.regular = true;
    const SceUID fd = sceIoOpen(path.c_str(), PSP_O_RDONLY, 0);
    if (fd < 0) {
        c.why = "cannot be opened";
        return c;
    }
    const SceOff size = sceIoLseek(fd, 0, PSP_SEEK_END);
    sceIoLseek(fd, 0, PSP_SEEK_SET);
    const u64 most = u64(capacity) + kSaveTrailerSize;
    // The sign is tested first, since a negative size would turn into a huge unsigned one. A
    // capacity of 100 admits up to 120 bytes.
    if (size < 0 || u64(size) > most) {
        sceIoClose(fd);
        char why[96];
        std::snprintf(why, sizeof why, "%lld bytes, at most %llu", static_cast<long long>(size),
                      static_cast<unsigned long long>(most));
        c.why = why;
        return c;
    }
    c.bytes.resize(size_t(size));
    // An empty file skips the read and is then refused by saveDlgCheck.
    const int n = size ? sceIoRead(fd, c.bytes.data(), SceSize(size)) : 0;
    sceIoClose(fd);
    if (n != int(size)) {
        c.why = "could not be read";
        return c;
    }
    int unchecked = 0;
    const s32 payload = saveDlgCheck(c.bytes.data(), u32(size), plainSize, &c.generation, &unchecked);
    // The length test allowed for 20 trailer bytes. A 120-byte file at capacity 100 can still hold
    // 104 bytes before a 16-byte trailer, or 120 as a plain image, and neither would fit the
    // caller's buffer.
    if (payload < 0 || u32(payload) > capacity) {
        char why[96];
        std::snprintf(why, sizeof why, "damaged, short or not a save (%lld bytes)", static_cast<long long>(size));
        c.why = why;
        return c;
    }
    c.whole = true;
    c.unchecked = unchecked != 0;
    c.payload = u32(payload);
    return c;
}

void scanFile(const char* folder, const char* name, u32 capacity, u32 plainSize, FileCopies& out) {
    for (int k = 0; k < 3; ++k) out.c[k] = scanCopy(pathOf(folder, name, kSuffix[k]), capacity, plainSize);
}

// --- which copies make the save the card holds ---

struct Choice {
    u8 taken[kSaveMaxFiles];
    // When whole is false, the newest generation among the files' separate picks.
    u32 generation = 0;
    // Covers copies that were not taken, so that a new save can number itself above every one of
    // them.
    u32 highest = 0;
    bool any = false;     // some file has a whole copy
    bool whole = false;   // one generation in every file
};

constexpr u8 kOrderPlain[3] = {SAVEDLG_NAME_PLAIN, SAVEDLG_NAME_NEW, SAVEDLG_NAME_OLD};
constexpr u8 kOrderNewPair[3] = {SAVEDLG_NAME_NEW, SAVEDLG_NAME_PLAIN, SAVEDLG_NAME_OLD};
constexpr u8 kOrderOldPair[3] = {SAVEDLG_NAME_PLAIN, SAVEDLG_NAME_OLD, SAVEDLG_NAME_NEW};

// Copies of generation 0 (first trailer, plain images) say nothing of which
// is newer; the older save wrote each X.NEW, then put the files in place one
// by one, the last file last. Its new pair stands once the last file has a
// whole new copy: a whole X.NEW, or X beside the X.OLD it displaced.
const u8* orderFor(const FileCopies* f, u32 count, u32 generation) {
    // Copies with the same number belong to the same save, so the plain name simply comes first.
    if (generation != 0) return kOrderPlain;
    const FileCopies& last = f[count - 1];
    const Copy& n = last.c[SAVEDLG_NAME_NEW];
    const Copy& p = last.c[SAVEDLG_NAME_PLAIN];
    // Say the older save wrote A and B. A cut after A was placed leaves B.NEW whole, so the new
    // pair is A and B.NEW. A cut after A.NEW alone was written leaves neither B.NEW nor B.OLD, so
    // A.NEW is passed over and the old pair stands.
    const bool newPair = (n.whole && n.generation == 0) ||
                         (p.whole && p.generation == 0 && last.c[SAVEDLG_NAME_OLD].regular);
    return newPair ? kOrderNewPair : kOrderOldPair;
}

u8 pick(const FileCopies& f, u32 generation, const u8* order) {
    for (int k = 0; k < 3; ++k)
        if (f.c[order[k]].whole && f.c[order[k]].generation == generation) return order[k];
    return SAVEDLG_NAME_NONE;
}

// Tries the generations from the newest down and takes the first that each file can supply. If A
// holds 5 and 4 while B holds 4 and a damaged 5, then 5 fails on B and both files take 4.
Choice choose(const FileCopies* f, u32 count) {
    Choice ch;
    std::memset(ch.taken, SAVEDLG_NAME_NONE, sizeof ch.taken);
    std::vector<u32> gens;
    for (u32 i = 0; i < count; ++i)
        for (const Copy& c : f[i].c)
            if (c.whole) gens.push_back(c.generation);
    if (gens.empty()) return ch;
    ch.any = true;
    std::sort(gens.begin(), gens.end(), std::greater<u32>());
    ch.highest = gens.front();
    for (u32 g : gens) {
        const u8* order = orderFor(f, count, g);
        bool ok = true;
        // A file with nothing under any of its names does not count against a generation, so a set
        // saved before that file was added is still whole.
        for (u32 i = 0; i < count && ok; ++i) ok = pick(f[i], g, order) != SAVEDLG_NAME_NONE || !f[i].anyFile();
        if (!ok) continue;
        for (u32 i = 0; i < count; ++i) ch.taken[i] = pick(f[i], g, order);
        ch.generation = g;
        ch.whole = true;
        return ch;
    }
    // damage left no generation in common: each file's newest whole copy
    for (u32 i = 0; i < count; ++i) {
        // Kept apart from best because 0 is itself a valid generation.
        bool found = false;
        u32 best = 0;
        for (const Copy& c : f[i].c)
            if (c.whole && (!found || c.generation > best)) best = c.generation, found = true;
        if (!found) continue;
        ch.taken[i] = pick(f[i], best, orderFor(f, count, best));
        ch.generation = std::max(ch.generation, best);
    }
    return ch;
}

// The upper bound matters because Choice::taken has kSaveMaxFiles entries, and orderFor needs at
// least one file.
bool filesOk(const void* files, u32 count) { return files && count && count <= kSaveMaxFiles; }

}  // namespace

// saveDlgCheck reads these same offsets, so the two change together.
void saveDlgTrailer(const void* payload, u32 size, u8* out, u32 generation) {
    const u32 crc = crcWithGeneration(payload, size, generation);
    std::memcpy(out, kMagicV2, 4);
    put32(out + 4, size);
    put32(out + 8, generation);
    put32(out + 12, crc);
    put32(out + 16, ~crc);
}

const char* saveDlgErrorText(s32 e) {
    switch (e) {
    case SAVEDLG_OK: return "saved";
    case SAVEDLG_ERR_ARG: return "nothing to save";
    case SAVEDLG_ERR_NO_CARD: return "no memory card";
    case SAVEDLG_ERR_PROTECTED: return "the memory card is write-protected";
    case SAVEDLG_ERR_FULL: return "the memory card is full";
    case SAVEDLG_ERR_WRITE: return "the memory card could not be written";
    case SAVEDLG_ERR_NOT_FOUND: return "no save on the memory card";
    case SAVEDLG_ERR_DAMAGED: return "the save is damaged";
    case SAVEDLG_ERR_BLOCKED: return "a file on the memory card is in the way";
    default: return "the save failed";
    }
}

const char* saveDlgNameSuffix(u8 taken) { return taken < 3 ? kSuffix[taken] : "(none)"; }

// The order of the stages keeps a save readable: the tidy removes nothing from the chosen set, the
// new files go beside it, and the plain names are given up last. A cut ends the work without
// cleaning up, and the next save's tidy deals with what is left.
s32 saveDlgWrite(const char* folder, const SaveDlgFile* files, u32 count, u32* generation) {
    if (!folder || !filesOk(files, count)) return SAVEDLG_ERR_ARG;
    u64 total = 0;
    for (u32 i = 0; i < count; ++i) {
        if (!plainName(files[i].name) || (!files[i].data && files[i].size)) return SAVEDLG_ERR_ARG;
        // Two files of one name would share a single X.NEW, the second overwriting the first.
        for (u32 j = 0; j < i; ++j)
            if (std::strcmp(files[i].name, files[j].name) == 0) return SAVEDLG_ERR_ARG;
        total += files[i].size + kSaveTrailerSize;
    }
    if (!io::cardInserted()) return SAVEDLG_ERR_NO_CARD;
    if (const int r = makeFolder(folder)) return errorOf(r);
    gOps = 0;
    gCut = false;

    std::vector<FileCopies> copies(count);
    // a copy the size of the new file without a trailer is an older plain image
    for (u32 i = 0; i < count; ++i)
        scanFile(folder, files[i].name, std::max(files[i].size, kScanCapacity), files[i].size, copies[i]);
    const Choice held = choose(copies.data(), count);
    // Counted from the highest, not from the generation taken. If a 5 survives in one file only
    // and the set reads as 4, the new save is 6; another 5 could be paired with that stray copy.
    const u32 gen = held.any ? held.highest + 1 : 1;

    // The tidy: the newest whole set under the plain names and X.NEW free.
    // A plain name that holds no copy of that set stays until the new
    // generation is whole; the last file goes last, so that an older card's
    // pair stays readable at every step.
    for (u32 i = 0; i < count; ++i) {
        const u8 keep = held.taken[i];
        const Copy& plainCopy = copies[i].c[SAVEDLG_NAME_PLAIN];
        const bool movePlain = keep == SAVEDLG_NAME_NEW || keep == SAVEDLG_NAME_OLD;
        for (u8 k : {SAVEDLG_NAME_NEW, SAVEDLG_NAME_PLAIN, SAVEDLG_NAME_OLD}) {
            const Copy& c = copies[i].c[k];
            if (k == keep || !c.present) continue;
            // Here keep is SAVEDLG_NAME_NONE. A damaged plain file stays for now, but a folder
            // under that name goes at once, because the new file will need the name.
            if (k == SAVEDLG_NAME_PLAIN && plainCopy.regular && !movePlain) continue;
            const std::string path = pathOf(folder, files[i].name, kSuffix[k]);
            const int r = cardRemove(path);
            if (gCut) return SAVEDLG_ERR_WRITE;
            // A missing, protected or full card is reported as such; any other refusal is put down
            // to the name itself.
            if (r < 0 && errorOf(r) != SAVEDLG_ERR_WRITE) return errorOf(r);
            if (r < 0) {
                logf("save: %s could not be removed (%s); nothing written", path.c_str(),
                     c.why.empty() ? "refused" : c.why.c_str());
                return SAVEDLG_ERR_BLOCKED;
            }
            if (!c.whole) logf("save: %s removed: %s", path.c_str(), c.why.c_str());
        }
        if (movePlain) {
            const std::string from = pathOf(folder, files[i].name, kSuffix[keep]);
            // The loop above has already removed anything present under the plain name, so the
            // target is free.
            const int r = cardRename(from, pathOf(folder, files[i].name));
            if (gCut) return SAVEDLG_ERR_WRITE;
            if (r < 0) {
                logf("save: %s could not take its plain name; nothing written", from.c_str());
                return SAVEDLG_ERR_BLOCKED;
            }
        }
    }
    // Room for every new file beside the generation kept on the card.
    const s64 room = freeBytes();
    // A card that does not tell its room (-1) does not stop the save; a short write would then
    // report it full.
    if (room >= 0 && u64(room) < total) {
        logf("save: %llu bytes needed, %lld free; nothing written", static_cast<unsigned long long>(total),
             static_cast<long long>(room));
        return SAVEDLG_ERR_FULL;
    }

    for (u32 i = 0; i < count; ++i) {
        const s32 r = writeWhole(pathOf(folder, files[i].name, ".NEW"), files[i].data, files[i].size, gen);
        if (r == SAVEDLG_OK) continue;
        if (gCut) return r;
        // Runs up to i itself, since the failed file may be there in part; the files after it were
        // not begun.
        for (u32 j = 0; j <= i; ++j) cardRemove(pathOf(folder, files[j].name, ".NEW"));
        return r;
    }
    // Every file of the new generation is whole on the card: from here on
    // the renames only tidy, and a refusal leaves a readable save.
    if (generation) *generation = gen;
    for (u32 i = 0; i < count && !gCut; ++i) {
        const std::string plain = pathOf(folder, files[i].name), fresh = pathOf(folder, files[i].name, ".NEW");
        SceIoStat st{};
        // A first save has no plain file and goes straight to the rename. If the old file cannot
        // be removed, the loop still goes on with the other files.
        if (sceIoGetstat(plain.c_str(), &st) >= 0 && cardRemove(plain) < 0) {
            if (!gCut) logf("save: %s could not be removed; generation %u stays as %s", plain.c_str(), gen, fresh.c_str());
            continue;
        }
        if (gCut) break;
        if (cardRename(fresh, plain) < 0 && !gCut)
            logf("save: %s could not be renamed; generation %u stays under that name", fresh.c_str(), gen);
    }
    // Returned even if a rename failed or was cut, because choose pairs files by number. If A is
    // in place as 7 while B is still 6 beside a B.NEW of 7, the reader takes A and B.NEW.
    return SAVEDLG_OK;
}

// Tries the 20-byte trailer, the 16-byte one and then the bare length. A trailer has to agree in
// magic, size and both CRC words, or the next test gets its turn. The two outputs are cleared
// first, so they hold 0 after a refusal.
s32 saveDlgCheck(const u8* bytes, u32 size, u32 plainSize, u32* generation, int* unchecked) {
    if (!bytes) return SAVEDLG_ERR_ARG;
    if (generation) *generation = 0;
    if (unchecked) *unchecked = 0;
    if (size >= kSaveTrailerSize) {
        const u8* t = bytes + size - kSaveTrailerSize;
        const u32 payload = size - kSaveTrailerSize;
        if (std::memcmp(t, kMagicV2, 4) == 0 && get32(t + 4) == payload && get32(t + 16) == ~get32(t + 12) &&
            crcWithGeneration(bytes, payload, get32(t + 8)) == get32(t + 12)) {
            if (generation) *generation = get32(t + 8);
            return s32(payload);
        }
    }
    if (size >= kSaveTrailerV1Size) {
        const u8* t = bytes + size - kSaveTrailerV1Size;
        const u32 payload = size - kSaveTrailerV1Size;
        if (std::memcmp(t, kMagicV1, 4) == 0 && get32(t + 4) == payload && get32(t + 12) == ~get32(t + 8) &&
            crcOf(bytes, payload) == get32(t + 8))
            return s32(payload);
    }
    if (plainSize && size == plainSize) {
        if (unchecked) *unchecked = 1;
        return s32(size);
    }
    return SAVEDLG_ERR_DAMAGED;
}

// Scans all files before choosing, as no copy can be picked without knowing which generations the
// others hold. SAVEDLG_OK does not mean each slot was filled, so the caller has to look at every
// slot's size.
s32 saveDlgReadSet(const char* folder, SaveDlgSlot* files, u32 count, SaveDlgSetInfo* info) {
    if (!folder || !filesOk(files, count)) return SAVEDLG_ERR_ARG;
    for (u32 i = 0; i < count; ++i)
        if (!plainName(files[i].name) || !files[i].buf) return SAVEDLG_ERR_ARG;
    std::vector<FileCopies> copies(count);
    bool anyFile = false;
    for (u32 i = 0; i < count; ++i) {
        scanFile(folder, files[i].name, files[i].capacity, files[i].plainSize, copies[i]);
        anyFile = anyFile || copies[i].anyFile();
        for (int k = 0; k < 3; ++k)
            if (copies[i].c[k].present && !copies[i].c[k].whole)
                logf("save: %s refused: %s", pathOf(folder, files[i].name, kSuffix[k]).c_str(),
                     copies[i].c[k].why.c_str());
    }
    const Choice ch = choose(copies.data(), count);
    // Filled before the error return, so with no whole copy the caller finds zeros.
    if (info) *info = {ch.generation, ch.whole ? 1 : 0, ch.highest};
    for (u32 i = 0; i < count; ++i) {
        SaveDlgSlot& s = files[i];
        s.taken = ch.taken[i];
        s.generation = 0;
        s.unchecked = 0;
        if (s.taken == SAVEDLG_NAME_NONE) {
            s.size = copies[i].anyFile() ? SAVEDLG_ERR_DAMAGED : SAVEDLG_ERR_NOT_FOUND;
            continue;
        }
        const Copy& c = copies[i].c[s.taken];
        // scanCopy has held the payload to the slot's capacity, so it fits; the trailer is left
        // out.
        std::memcpy(s.buf, c.bytes.data(), c.payload);
        s.size = s32(c.payload);
        s.generation = c.generation;
        s.unchecked = c.unchecked ? 1 : 0;
    }
    if (!ch.any) return anyFile ? SAVEDLG_ERR_DAMAGED : SAVEDLG_ERR_NOT_FOUND;
    if (!ch.whole && count > 1) logf("save: no generation is whole in every file; each file's newest whole copy taken");
    return SAVEDLG_OK;
}

s32 saveDlgRead(const char* folder, const char* name, void* buf, u32 capacity, u32 plainSize) {
    SaveDlgSlot s{name, buf, capacity, plainSize, 0, 0, 0, 0};
    const s32 r = saveDlgReadSet(folder, &s, 1);
    // With a single file, SAVEDLG_OK means that file was taken, so size is its payload, where 0 is
    // an empty save and not a failure.
    return r < 0 ? r : s.size;
}

// Looks only at names and types, so a damaged file counts as existing.
int saveDlgExists(const char* folder, const char* name) {
    if (!folder || !plainName(name)) return 0;
    for (const char* suffix : kSuffix) {
        SceIoStat st{};
        if (sceIoGetstat(pathOf(folder, name, suffix).c_str(), &st) >= 0 && (st.st_mode & FIO_S_IFMT) == FIO_S_IFREG)
            return 1;
    }
    return 0;
}

namespace savedlg {

// Stays in force until changed; as each save counts from 1 again, the same n strikes each of them.
void setFault(int kind, s64 n) {
    gFaultKind = n > 0 ? kind : FAULT_OFF;
    gFaultAt = n;
}

// A save refused before its folder is ready leaves the previous count standing.
s64 lastOperations() { return gOps; }

}  // namespace savedlg
