// The README's tables against the program: every option of `qal2010_psp
// --help` and every command and option of each tool's `--help` has its row,
// no row names what is gone, every road of the road table is a script in
// scripts/roads/ (and every script a row) with its first-line comment, and
// `make run` refuses a road that does not exist. The lists come from the
// programs themselves, so a new option or tool command needs only its row.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const fs::path kSource = QAL_SOURCE_DIR, kBinary = QAL_BINARY_DIR;

std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Standard output and error of a command, and its exit status.
std::string capture(const std::string& cmd, int* status = nullptr) {
    std::string out;
    FILE* p = ::popen((cmd + " 2>&1").c_str(), "r");
    if (!p) return out;
    char buf[4096];
    for (size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
    const int st = ::pclose(p);
    if (status) *status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return out;
}

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
}

// The README section under a "## " heading, up to the next one.
std::string section(const std::string& readme, const std::string& heading) {
    const size_t at = readme.find("\n## " + heading + "\n");
    if (at == std::string::npos) return {};
    const size_t end = readme.find("\n## ", at + 1);
    return readme.substr(at, end == std::string::npos ? std::string::npos : end - at);
}

// The rows of a section's table, by their first cell's first `name`.
std::vector<std::pair<std::string, std::string>> rows(const std::string& text) {
    std::vector<std::pair<std::string, std::string>> out;
    const std::regex first(R"(^\|\s*`([^`]+)`)");
    for (const std::string& l : lines(text)) {
        std::smatch m;
        if (std::regex_search(l, m, first)) out.push_back({m[1], l});
    }
    return out;
}

// What a --help text offers: the commands (lower-case words of its usage
// lines, up to a description) and the options (every --name of its usage lines and of the lines
// that begin with one).
struct Offered {
    std::set<std::string> commands, options;
};

Offered offered(const std::string& help, const std::string& tool) {
    Offered o;
    const std::regex option("--[a-z][a-z0-9-]*"), word("^[a-z][a-z0-9-]*$");
    bool inUsage = false;
    for (std::string l : lines(help)) {
        const size_t text = l.find_first_not_of(' ');
        if (text == std::string::npos) {
            inUsage = false;
            continue;
        }
        std::string t = l.substr(text);
        const bool usage = t.rfind("usage:", 0) == 0 ||
                           (inUsage && (t.rfind(tool + " ", 0) == 0 || t.rfind("[", 0) == 0));
        inUsage = usage;
        if (usage) {
            if (t.rfind("usage:", 0) == 0) t = t.substr(6);
            t = t.substr(t.find_first_not_of(' '));
            if (t.rfind(tool, 0) == 0) t = t.substr(tool.size());
            t = t.substr(0, t.find("   "));   // a description after the usage
            for (char& c : t)
                if (c == '[' || c == ']' || c == '|') c = ' ';
            // A description may follow on the same line: a lower-case word
            // after two or more arguments begins it.
            std::istringstream words(t);
            int arguments = 0;
            for (std::string w; words >> w;) {
                if (std::regex_match(w, word)) {
                    if (arguments >= 2) break;
                    o.commands.insert(w);
                    arguments = 0;
                } else if (std::isupper(static_cast<unsigned char>(w[0]))) {
                    ++arguments;
                }
            }
        }
        if (usage || t.rfind("--", 0) == 0)
            for (auto it = std::sregex_iterator(t.begin(), t.end(), option); it != std::sregex_iterator(); ++it)
                o.options.insert(it->str());
    }
    return o;
}

// A whole word of a row: not part of a longer name.
bool names(const std::string& row, const std::string& w) {
    auto part = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_'; };
    for (size_t at = row.find(w); at != std::string::npos; at = row.find(w, at + 1)) {
        const bool before = at > 0 && part(row[at - 1]), after = at + w.size() < row.size() && part(row[at + w.size()]);
        if (!before && !after) return true;
    }
    return false;
}

// The tools, one a folder of tools/ as the build makes them.
std::vector<std::string> tools() {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(kSource / "tools")) {
        const std::string n = e.path().filename().string();
        if (e.is_directory() && n != "common" && n != "qal-scene-gen") out.push_back(n);
    }
    std::sort(out.begin(), out.end());
    return out;
}

const std::string& readme() {
    static const std::string text = slurp(kSource / "README.md");
    return text;
}

TEST(ReadmeTables, EveryProgramOptionHasItsRowAndEveryRowAnOption) {
    const fs::path exe = kBinary / "qal2010_psp";
    if (!fs::exists(exe)) GTEST_SKIP() << "the program is not built";
    int status = -1;
    const std::string help = capture(exe.string() + " --help", &status);
    ASSERT_EQ(status, 0) << help;
    const Offered o = offered(help, "qal2010_psp");
    ASSERT_GT(o.options.size(), 10u) << help;
    const auto table = rows(section(readme(), "The command line"));
    ASSERT_FALSE(table.empty()) << "no option table under \"## The command line\"";
    std::set<std::string> inTable;
    for (const auto& [first, row] : table) {
        const std::string cell = row.substr(0, row.find('|', 1));
        const std::regex option("--[a-z][a-z0-9-]*");
        for (auto it = std::sregex_iterator(cell.begin(), cell.end(), option); it != std::sregex_iterator(); ++it)
            inTable.insert(it->str());
    }
    for (const std::string& opt : o.options) EXPECT_TRUE(inTable.count(opt)) << opt << " has no row in the README's option table";
    for (const std::string& opt : inTable) EXPECT_TRUE(o.options.count(opt)) << opt << " is in the README but not in --help";
}

TEST(ReadmeTables, EveryToolCommandAndOptionIsInItsToolsRow) {
    const auto table = rows(section(readme(), "The tools"));
    ASSERT_FALSE(table.empty()) << "no tool table under \"## The tools\"";
    std::set<std::string> listed;
    for (const auto& [first, row] : table) listed.insert(first);
    for (const std::string& tool : tools()) {
        SCOPED_TRACE(tool);
        const fs::path exe = kBinary / tool;
        if (!fs::exists(exe)) {
            ADD_FAILURE() << tool << " is not built";
            continue;
        }
        const std::string help = capture(exe.string() + " --help");
        ASSERT_NE(help.find("usage:"), std::string::npos) << help;
        std::string row;
        for (const auto& [first, r] : table)
            if (first == tool) row = r;
        ASSERT_FALSE(row.empty()) << tool << " has no row in the README's tool table";
        Offered o = offered(help, tool);
        o.options.erase("--help"), o.options.erase("--version");
        for (const std::string& c : o.commands) EXPECT_TRUE(names(row, c)) << "command " << c << " is not in its row";
        for (const std::string& opt : o.options) EXPECT_TRUE(names(row, opt)) << "option " << opt << " is not in its row";
    }
    const auto built = tools();
    for (const std::string& l : listed)
        EXPECT_NE(std::find(built.begin(), built.end(), l), built.end()) << l << " is in the tool table but not in tools/";
}

TEST(ReadmeTables, EveryRoadIsAScriptWithItsComment) {
    const auto table = rows(section(readme(), "The roads"));
    ASSERT_FALSE(table.empty()) << "no road table under \"## The roads\"";
    std::set<std::string> listed, files;
    for (const auto& [first, row] : table) listed.insert(first);
    for (const auto& e : fs::directory_iterator(kSource / "scripts" / "roads"))
        if (e.path().extension() == ".pad") files.insert(e.path().stem().string());
    for (const std::string& r : listed) EXPECT_TRUE(files.count(r)) << r << " is in the road table but not in scripts/roads/";
    for (const std::string& f : files) EXPECT_TRUE(listed.count(f)) << f << ".pad has no row in the README's road table";

    // The first line says what the road shows and for how many frames, and
    // the program takes the whole script.
    const fs::path exe = kBinary / "qal2010_psp", disc = kBinary / "disc";
    const bool runnable = fs::exists(exe) && fs::is_directory(disc);
    const fs::path card = fs::temp_directory_path() / ("qal-readme-roads-" + std::to_string(::getpid()));
    const std::regex comment(R"(^# \S.*\S, [1-9][0-9]* frames$)");
    for (const std::string& f : files) {
        SCOPED_TRACE(f);
        const fs::path pad = kSource / "scripts" / "roads" / (f + ".pad");
        const std::vector<std::string> text = lines(slurp(pad));
        ASSERT_FALSE(text.empty());
        EXPECT_TRUE(std::regex_match(text[0], comment)) << "first line: " << text[0];
        if (!runnable) continue;
        int status = -1;
        const std::string out = capture(exe.string() + " --disc " + disc.string() + " --ms " + card.string() +
                                            " --frames 1 --pad-script " + pad.string(),
                                        &status);
        EXPECT_EQ(status, 0) << out;
    }
    std::error_code ec;
    fs::remove_all(card, ec);
}

TEST(ReadmeTables, MakeRunRefusesARoadThatDoesNotExist) {
    int status = -1;
    if (capture("command -v make", &status), status != 0) GTEST_SKIP() << "no make";
    const std::string out = capture("make -s -C " + kSource.string() + " run ROAD=no-such-road", &status);
    EXPECT_NE(status, 0) << out;
    EXPECT_NE(out.find("no road \"no-such-road\""), std::string::npos) << out;
    EXPECT_NE(out.find("friendly"), std::string::npos) << "the message lists the roads: " << out;
    EXPECT_FALSE(fs::exists(kSource / "out" / "no-such-road"));
}

}  // namespace
