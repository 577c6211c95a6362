// qal-speech: the commentary's phrase images and name-call files, for people.
//
//   qal-speech list IMAGE [--event N]
//   qal-speech names FILE
#include "commentary/context.h"
#include "commentary/phrase_data.h"
#include "console/memory.h"
#include "overlays/common/standin.h"
#include "runtime/heap.h"
#include "runtime/overlay.h"
#include "runtime/packed_file.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace {

// Prints what two kinds of commentary file hold, after checking that the file is of the expected
// kind. The list path copies a phrase image to its fixed address in emulated console memory,
// because the tree links are console addresses, and then walks each event's tree with collect. The
// names path reads records straight from the file's bytes and starts the console heap only when
// the file has to be expanded first. Wrong arguments end with status 2, a refused file or event
// number with 1.
const char* kUsage =
    "usage: qal-speech list IMAGE [--event N]\n"
    "       qal-speech names FILE\n"
    "\n"
    "list   lists the phrase trees of a phrase image (an overlay image of the\n"
    "       realcondition family, as `qal-archive extract` writes it from the\n"
    "       overlay archive): for each event 0-189 with a tree in the image's\n"
    "       row and phrase set, its node count and the sample ids its items say;\n"
    "       --event N lists that event only\n"
    "names  lists a name-call file (packed or not, as extracted from the common\n"
    "       text archive):\n"
    "       every name-call index with a record and its four samples, then the\n"
    "       number of such records\n";

int usage() {
    std::fputs(kUsage, stderr);
    return 2;
}

int fail(const std::string& message) {
    std::fprintf(stderr, "qal-speech: %s\n", message.c_str());
    return 1;
}

// An empty file counts as read and leaves an empty vector, so callers must check the size before
// they look at the bytes.
bool readFile(const std::string& path, std::vector<u8>& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

// Totals of one walk by collect. The set lists a sample id once and in ascending order, while
// nodes counts visits, so a node reached from two parents counts twice.
struct Tree {
    u32 nodes = 0;
    std::set<u32> samples;
    bool names = false;
};

// Walks depth first and adds to t. The depth limit ends the descent even if a branch leads back to
// an ancestor; a node outside the image is passed over uncounted.
void collect(u32 at, u32 depth, Tree& t) {
    if (depth > kTreeDepthLimit || !cmtInImage(at, kNodeSize)) return;
    PhraseNode n;
    std::memcpy(&n, mem::ptr<void>(at), sizeof n);
    t.nodes++;
    const u32 kind = pnKind(n.control);
    for (u32 i = 0; i < n.count; ++i) {
        u32 c;
        // The first child slot outside the image ends this node's loop; what earlier slots added
        // stays in t.
        if (!cmtInImage(n.children + 4 * i, 4)) return;
        std::memcpy(&c, mem::ptr<void>(n.children + 4 * i), 4);
        // The node's kind decides what the child word is: the address of another node for a
        // branch, of an item for an item list. Other kinds add nothing but the node itself.
        if (kind == kKindBranch) {
            collect(c, depth + 1, t);
        } else if (kind == kKindItems && cmtInImage(c, kItemSize)) {
            PhraseItem it;
            std::memcpy(&it, mem::ptr<void>(c), sizeof it);
            if (piOp(it) == 0 && it.main) t.samples.insert(it.main);
            if (piOp(it) == 1 || piOp(it) == 28 || piVar1Kind(it) == 2 || piVar2Kind(it) == 2) t.names = true;
        }
    }
}

int list(const std::string& path, long onlyEvent) {
    std::vector<u8> img;
    if (!readFile(path, img)) return fail(path + ": cannot read");
    const u32 base = ovlAreaFixedBase(kPhraseArea), cap = ovlAreaCapacity(kPhraseArea);
    // The size comes first because the tag comparisons read at fixed offsets, and its upper limit
    // keeps the later copy inside the phrase area.
    if (img.size() < kOvlHeaderSize + kStiTextHeader || img.size() > cap || std::memcmp(img.data(), "QOVL", 4) != 0 ||
        std::memcmp(&img[kOvlHeaderSize], "QSTI", 4) != 0)
        return fail(path + ": not a phrase image");
    // The extra zero byte ends the name even when it fills all kStiNameSize bytes.
    char name[kStiNameSize + 1] = {};
    std::memcpy(name, &img[kOvlHeaderSize + 8], kStiNameSize);
    const StandIn* s = stiFind(name);
    if (!s || s->area != kPhraseArea || std::strncmp(name, "realcondition", 13) != 0)
        return fail(path + ": not a phrase image");
    // The row and set of the first sound language that uses the image.
    s32 row = -1, set = 0;
    // If no language uses the overlay, row stays -1 and the event loop below looks up no tree.
    for (u32 l = 0; l < 19 && row < 0; ++l)
        if (cmtPhraseLanguage(l).overlay == s->overlay) {
            row = cmtPhraseLanguage(l).row;
            set = cmtPhraseLanguage(l).phraseSet;
        }
    // Console memory must exist before the copy, and the image must be in place and announced
    // before collect and the tree lookup use it.
    mem::init();
    std::memcpy(mem::ptr<void>(base), img.data(), img.size());
    cmtUsePhraseImage(base, u32(img.size()));
    std::vector<std::string> lines;
    for (u32 e = 0; e < kEventCount; ++e) {
        if (onlyEvent >= 0 && e != u32(onlyEvent)) continue;
        const u32 root = row < 0 ? 0 : cmtFindPhraseTree(u32(set), u32(row), e);
        if (!root) {
            if (onlyEvent >= 0) lines.push_back("event " + std::to_string(e) + ": no tree");
            continue;
        }
        Tree t;
        collect(root, 0, t);
        std::string l = "event " + std::to_string(e) + ": tree " + std::to_string(cmtEventTreeIndex(e, u32(set))) +
                        ", " + std::to_string(t.nodes) + " nodes, samples";
        char hex[16];
        for (u32 v : t.samples) {
            std::snprintf(hex, sizeof hex, " 0x%x", v);
            l += hex;
        }
        if (t.names) l += " + names";
        lines.push_back(l);
    }
    std::printf("%s: row %d, phrase set %d\n", name, row, set);
    for (const std::string& l : lines) std::printf("%s\n", l.c_str());
    return 0;
}

int names(const std::string& path) {
    std::vector<u8> f;
    if (!readFile(path, f)) return fail(path + ": cannot read");
    // The disc stores the file packed, as the loader expands it.
    const auto* h = reinterpret_cast<const PackedHeader*>(f.data());
    // The bytes are tried as a plain file first. The size test guards the header read, and the 64
    // MiB limit on the declared output guards the allocation.
    if (!cmtNameCallBlockValid(f.data(), u32(f.size())) && f.size() >= kPackedHeaderSize &&
        packCheck(h, u32(f.size())) && packOutputSize(h) <= (64u << 20)) {
        // The inflater takes its work from the console's heap.
        mem::init();
        mem::reset();
        memInit();
        memCreateHeap(1, mem::kStaticEnd, mem::kStaticEnd + 0x200000);
        memSetCurrentHeap(1);
        std::vector<u8> out(packOutputSize(h));
        // The bytes are replaced only when the full declared size came out; otherwise they stay
        // packed and the check below refuses them.
        if (packExpandInto(h, u32(f.size()), out.data(), u32(out.size())) == s64(out.size())) f = std::move(out);
    }
    if (!cmtNameCallBlockValid(f.data(), u32(f.size()))) return fail(path + ": not a name-call file");
    u32 count = 0;
    for (u32 i = 0; i < kNameCallIndexCount; ++i) {
        s32 r[4];
        if (!cmtNameCallRecord(f.data(), u32(f.size()), 0, i, r)) continue;
        std::printf("index %u: 0x%x 0x%x 0x%x 0x%x\n", i, u32(r[0]), u32(r[1]), u32(r[2]), u32(r[3]));
        count++;
    }
    std::printf("%u names\n", count);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> a(argv + 1, argv + argc);
    if (a.empty()) return usage();
    if (a[0] == "--help" || a[0] == "-h") {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (a[0] == "list" && (a.size() == 2 || (a.size() == 4 && a[2] == "--event"))) {
        long event = -1;
        if (a.size() == 4) {
            char* end = nullptr;
            // strtol reports overflow through errno and does not clear it on success.
            errno = 0;
            event = std::strtol(a[3].c_str(), &end, 10);
            if (errno || !end || *end || event < 0 || event >= long(kEventCount))
                return fail("--event: an event number from 0 to 189");
        }
        return list(a[1], event);
    }
    if (a[0] == "names" && a.size() == 2) return names(a[1]);
    return usage();
}
