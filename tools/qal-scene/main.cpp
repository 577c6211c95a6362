// qal-scene: lists the cut-scene scripts compiled into the program and builds
// script blocks from their text source.
#include "matchview/cutscene.h"
#include "matchview/cutscene_block.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

namespace {

void usage(FILE* f) {
    std::fprintf(f,
                 "usage: qal-scene dump [SCRIPT]     print the compiled-in cut-scene scripts (or one of them)\n"
                 "       qal-scene build SOURCE FILE turn a script source into a script block\n"
                 "       qal-scene --help\n"
                 "The listing is itself a source: building it gives the compiled-in block.\n");
}

// Prints one script, or all of them when only is null. Errors go to stderr, so redirected output
// holds nothing but the listing.
int dump(const char* only) {
    u32 size = 0;
    const u8* b = evsBuiltinBlock(&size);
    EvsBlockInfo info;
    // The check returns its complaint as text, empty when the block passes, and has to come before
    // the block is taken apart.
    const std::string why = evsCheckBlock(b, size, &info);
    if (!why.empty()) {
        std::fprintf(stderr, "qal-scene: the compiled-in block fails its check: %s\n", why.c_str());
        return 1;
    }
    const std::string text = evsDisassemble(b, size, only);
    if (text.empty()) {
        std::fprintf(stderr, "qal-scene: no compiled-in script named %s\n", only);
        return 1;
    }
    if (!only) std::printf("# %u compiled-in cut-scene scripts, %u bytes\n\n", info.count, size);
    std::fputs(text.c_str(), stdout);
    return 0;
}

int build(const char* src, const char* out) {
    std::ifstream in(src, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "qal-scene: cannot read %s\n", src);
        return 1;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    std::vector<u8> block;
    std::string err;
    if (!evsAssemble(ss.str(), &block, &err)) {
        std::fprintf(stderr, "qal-scene: %s: %s\n", src, err.c_str());
        return 1;
    }
    // Written beside the target and then renamed over it, so a write that fails here leaves an
    // earlier FILE as it was. Being in the same folder keeps the rename within one file system.
    const std::string tmp = std::string(out) + ".tmp";
    {
        // The inner block ends the stream's life, which flushes and closes the file before the
        // rename.
        std::ofstream o(tmp, std::ios::binary);
        o.write(reinterpret_cast<const char*>(block.data()), std::streamsize(block.size()));
        if (!o) {
            std::remove(tmp.c_str());
            std::fprintf(stderr, "qal-scene: cannot write %s\n", out);
            return 1;
        }
    }
    // Each failure path removes the temporary file, so no partial block is left behind.
    if (std::rename(tmp.c_str(), out) != 0) {
        std::remove(tmp.c_str());
        std::fprintf(stderr, "qal-scene: cannot write %s\n", out);
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 2 && (!std::strcmp(argv[1], "--help") || !std::strcmp(argv[1], "-h"))) {
        usage(stdout);
        return 0;
    }
    // The script name is optional; any other count of arguments falls through to the usage text
    // and exit code 2.
    if (argc >= 2 && !std::strcmp(argv[1], "dump") && argc <= 3) return dump(argc == 3 ? argv[2] : nullptr);
    if (argc == 4 && !std::strcmp(argv[1], "build")) return build(argv[2], argv[3]);
    usage(stderr);
    return 2;
}
