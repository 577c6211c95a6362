// Build-time generator: turns the cut-scene source into the block the program
// compiles in, as a C++ array. It links only the block code, since the
// program itself is built from its output.
#include "matchview/cutscene_block.h"

#include <cstdio>
#include <fstream>
#include <sstream>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: qal-scene-gen SOURCE OUT.cpp\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "qal-scene-gen: cannot read %s\n", argv[1]);
        return 1;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    std::vector<u8> block;
    std::string err;
    if (!evsAssemble(ss.str(), &block, &err)) {
        std::fprintf(stderr, "%s: %s\n", argv[1], err.c_str());
        return 1;
    }
    std::ostringstream o;
    o << "// Generated from the cut-scene source; do not edit.\n#include \"console/types.h\"\n\n"
      << "alignas(4) extern const u8 kEvsBuiltinBlock[] = {";
    for (size_t i = 0; i < block.size(); ++i) o << (i % 16 ? " " : "\n    ") << unsigned(block[i]) << ",";
    o << "\n};\nextern const u32 kEvsBuiltinBlockSize = " << block.size() << ";\n";
    const std::string tmp = std::string(argv[2]) + ".tmp";
    {
        std::ofstream out(tmp, std::ios::binary);
        out << o.str();
        if (!out) {
            std::fprintf(stderr, "qal-scene-gen: cannot write %s\n", argv[2]);
            return 1;
        }
    }
    if (std::rename(tmp.c_str(), argv[2]) != 0) {
        std::fprintf(stderr, "qal-scene-gen: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
