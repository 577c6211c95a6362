// The commentary's sample content: the phrase images (written by the overlay
// content), the speech of the sample languages at category-2 ids of each
// language's sound archive (phrases, the players' names, numbers at the row's
// base), spoken by espeak-ng in the language's voice, and the name-call files.
#include "disc.h"
#include "sample_players.h"

#include "commentary/context.h"
#include "commentary/phrase_data.h"
#include "console/log.h"
#include "packed_writer.h"
#include "phrase_writer.h"
#include "runtime/archive.h"
#include "speech_level.h"
#include "stream_files.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <string>

extern char** environ;

namespace {

constexpr u32 kRate = 22050;   // espeak-ng's

// espeak-ng's WAV on its standard output, as 16-bit mono samples; empty when
// the program is missing or fails. The text goes as one argument, never
// through a shell.
std::vector<s16> espeak(const char* voice, const std::string& text) {
    int out[2];
    if (pipe(out) != 0) return {};
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, out[1], 1);
    posix_spawn_file_actions_addclose(&fa, out[0]);
    posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", 1, 0);
    std::string v = voice;
    std::string t = text;
    char arg0[] = "espeak-ng", argV[] = "-v", argS[] = "-s", speed[] = "160", argOut[] = "--stdout", argEnd[] = "--";
    char* argv[] = {arg0, argV, v.data(), argS, speed, argOut, argEnd, t.data(), nullptr};
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, "espeak-ng", &fa, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&fa);
    close(out[1]);
    std::vector<u8> wav;
    if (rc == 0) {
        u8 buf[4096];
        ssize_t n;
        while ((n = read(out[0], buf, sizeof buf)) > 0) wav.insert(wav.end(), buf, buf + n);
    }
    close(out[0]);
    int status = 0;
    if (rc == 0) waitpid(pid, &status, 0);
    if (rc != 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0 || wav.size() < 44) return {};
    // The streamed header carries no true sizes: the samples are whatever follows "data".
    for (size_t i = 12; i + 8 <= wav.size(); ++i)
        if (std::memcmp(&wav[i], "data", 4) == 0) {
            std::vector<s16> pcm((wav.size() - i - 8) / 2);
            std::memcpy(pcm.data(), &wav[i + 8], pcm.size() * 2);
            return pcm;
        }
    return {};
}

bool gWarned = false;

std::vector<u8> spoken(const char* voice, const std::string& text) {
    std::vector<s16> pcm = espeak(voice, text);
    if (pcm.empty()) {
        if (!gWarned) logf("mkdisc: espeak-ng not available; speech is synthesised syllables");
        gWarned = true;
        pcm = streams::speech(text, kRate);
    }
    return streams::wavBytes(speechlevel::levelled(pcm, kRate), 1, kRate);
}

void addCommentary(mkdisc::Disc& disc) {
    const std::vector<mkdisc::SamplePlayer> players = mkdisc::samplePlayers();
    for (const phw::SampleLanguage& l : phw::sampleLanguages()) {
        const std::string archive = arcEntry(int(l.language) + 1, 0).name ? arcEntry(int(l.language) + 1, 0).name : "";
        if (archive.empty()) continue;
        const std::string tag = "cmt" + std::to_string(l.language) + "_";
        for (u32 i = 0; i < phw::kPhraseCount; ++i)
            disc.add(archive, (phw::kPhraseFirst + i) & 0xffff, spoken(l.voice, l.lines[i]),
                     tag + "line" + std::to_string(i) + ".wav");
        const u32 column = u32(&l - phw::sampleLanguages().data());
        for (u32 i = 0; i < phw::matchLines().size(); ++i)
            disc.add(archive, phw::lineSample(i) & 0xffff, spoken(l.voice, phw::matchLines()[i].text[column]),
                     tag + "match" + std::to_string(i) + ".wav");
        for (u32 i = 0; i < phw::changeLines().size(); ++i)
            disc.add(archive, phw::lineSample(phw::kChangeLineBase + i) & 0xffff,
                     spoken(l.voice, phw::changeLines()[i].text[column]), tag + "change" + std::to_string(i) + ".wav");
        for (u32 k = 0; k < players.size() && k < phw::kNameCount; ++k)
            disc.add(archive, (phw::kNameFirst + k) & 0xffff, spoken(l.voice, players[k].name),
                     tag + "name" + std::to_string(players[k].id) + ".wav");
        const s32 base = cmtNumberBaseOf(u32(cmtPhraseLanguage(l.language).row), 0);
        for (u32 n = 0; n < phw::kNumbers; ++n)
            disc.add(archive, u32(base + s32(n)) & 0xffff, spoken(l.voice, l.numbers[n]),
                     tag + "num" + std::to_string(n) + ".wav");
        // Name-call file: both name-call indices of a player speak his name.
        std::vector<phw::NameCallRecord> records;
        for (u32 k = 0; k < players.size() && k < phw::kNameCount; ++k) {
            const u32 sample = phw::kNameFirst + k;
            records.push_back({players[k].nameCall, {sample, sample, 0, 0}});
            if (players[k].aliasCall != 0xffff) records.push_back({players[k].aliasCall, {sample, sample, 0, 0}});
        }
        const u32 file = cmtNameCallFileIdOf(l.language);
        // Stored packed: the loader expands what it loads with its default options.
        disc.add(mkdisc::kCommonText, file & 0xffff, packw::packZlib(phw::nameCallFile(records)),
                 "namecall" + std::to_string(l.language) + ".bin", false);
    }
}

}  // namespace

MKDISC_CONTENT(commentary, addCommentary);
