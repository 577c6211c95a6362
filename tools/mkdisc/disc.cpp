/*
 * Collects the sample disc in memory: a registry of content functions, and the maps of archive
 * members and loose files that those functions fill. Registrars append to the registry during
 * static initialisation, contents() hands out a sorted copy, and each function then adds its data
 * to the Disc it is given. A second real member or loose file at a taken place throws, while a
 * placeholder gives way whichever of the two came first.
 */
#include "disc.h"

#include "runtime/archive.h"

#include <algorithm>
#include <stdexcept>

namespace mkdisc {

namespace {

// Built on first use, because registrars in other translation units may run before this file's own
// statics would exist.
std::vector<Content>& registry() {
    static std::vector<Content> r;
    return r;
}

}  // namespace

ContentRegistrar::ContentRegistrar(const char* name, ContentFn fn) { registry().push_back({name, fn}); }

std::vector<Content> contents() {
    std::vector<Content> c = registry();
    // The language fixes no registration order across translation units; sorting keeps the run
    // order independent of linking.
    std::stable_sort(c.begin(), c.end(), [](const Content& a, const Content& b) { return a.name < b.name; });
    return c;
}

// Italian, Spanish, Portuguese and Greek group thousands with a point and
// write decimals after a comma; the rest as in English.
const char* thousandsOf(int language) { return language == 3 || language == 4 || language == 10 || language == 13 ? "." : ","; }
const char* decimalOf(int language) { return language == 3 || language == 4 || language == 10 || language == 13 ? "," : "."; }

std::string soundArchiveOf(int language) {
    // Language 3 reads row 4, where column 0 is sound and column 1 text.
    const ArcEntry& e = arcEntry(language + 1, 0);
    return e.files && e.name ? e.name : "";
}

std::string textArchiveOf(int language) {
    const ArcEntry& e = arcEntry(language + 1, 1);
    return e.files && e.name ? e.name : "";
}

std::vector<std::string> Disc::archivesOf(u32 category) const {
    switch (category) {
    case 0: return {kCommonSound};
    case 1: return {kCommonText};
    case 4: return {kOverlays};
    case 2:
    case 3: {
        std::vector<std::string> out;
        for (int l : languages_) {
            std::string n = category == 2 ? soundArchiveOf(l) : textArchiveOf(l);
            // Languages may share an archive. Listed twice, it would make addCategory add the same
            // member twice and throw.
            if (!n.empty() && std::find(out.begin(), out.end(), n) == out.end()) out.push_back(n);
        }
        return out;
    }
    default: return {};
    }
}

void Disc::add(const std::string& archive, u32 index, std::vector<u8> data, std::string name, bool compress) {
    if (index > 0xFFFF) throw std::runtime_error("member index above 65535 in " + archive);
    auto& members = archives_[archive];
    auto it = members.find(index);
    if (it != members.end() && !it->second.placeholder)
        throw std::runtime_error("member " + std::to_string(index) + " of " + archive + " added twice");
    // The placeholder flag is stored as false, so the next add at this index throws.
    members[index] = Member{std::move(data), std::move(name), compress, false};
}

void Disc::addCategory(u32 category, u32 index, std::vector<u8> data, std::string name, bool compress) {
    std::vector<std::string> names = archivesOf(category);
    if (names.empty()) throw std::runtime_error("no archive for category " + std::to_string(category));
    for (const auto& a : names) add(a, index, data, name, compress);
}

void Disc::placeholder(const std::string& archive, u32 index, std::vector<u8> data, std::string name) {
    auto& members = archives_[archive];
    if (members.count(index)) return;
    members[index] = Member{std::move(data), std::move(name), true, true};
}

void Disc::addDiscFile(const std::string& path, std::vector<u8> data) {
    if (!discFiles_.emplace(path, std::move(data)).second) throw std::runtime_error("disc file " + path + " added twice");
}

void Disc::addCardFile(const std::string& path, std::vector<u8> data) {
    if (!cardFiles_.emplace(path, std::move(data)).second) throw std::runtime_error("card file " + path + " added twice");
}

}  // namespace mkdisc
