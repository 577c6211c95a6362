// The nine system sound banks: menu sounds, kicks, whistles and crowd beds,
// synthesised and encoded to the mixer's ADPCM. The file ids 74380-74389 are
// category 1, indices 8844-8853. Sample sizes and loop flags are those of the
// driver's built-in table, so bodies 0 and 1 fill their slots to the byte.
#include "disc.h"

#include "adpcm_encoder.h"
#include "sound/crowd_director.h"
#include "sound/crowd_processes.h"
#include "sound/sound_bank.h"
#include "sound/sound_sfx.h"
#include "sound_bank_writer.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <stdexcept>
#include <string>

namespace {

struct Rng {
    u32 s;
    float next() {
        s = s * 1664525u + 1013904223u;
        return float(s >> 8) / float(1u << 23) - 1.0f;  // -1 .. 1
    }
};

// A tone with a whole number of cycles over n samples, so that a loop is seamless.
double loopFrequency(double hz, size_t n) {
    const double cycles = std::max(1.0, std::round(hz * double(n) / 44100.0));
    return cycles * 44100.0 / double(n);
}

std::vector<s16> toPcm(const std::vector<double>& x, double peak) {
    double m = 1e-9;
    for (double v : x) m = std::max(m, std::fabs(v));
    std::vector<s16> out(x.size());
    for (size_t i = 0; i < x.size(); ++i) out[i] = s16(std::lround(x[i] / m * peak));
    return out;
}

// Menu sounds: blips, beeps and sweeps that fade out; looped ones hum.
std::vector<s16> menuSound(u32 index, size_t n, bool loop) {
    std::vector<double> x(n);
    const double base = 500.0 + 170.0 * index;
    const double f = loop ? loopFrequency(base, n) : base;
    for (size_t i = 0; i < n; ++i) {
        const double t = double(i) / 44100.0;
        const double sweep = (index == 2 ? -0.4 : index == 4 ? 0.5 : 0.0) * t / (double(n) / 44100.0);
        double v = std::sin(2 * M_PI * f * (1 + sweep) * t) + 0.3 * std::sin(4 * M_PI * f * t);
        if (!loop) v *= std::exp(-5.0 * double(i) / double(n)) * std::min(1.0, double(i) / 40.0);
        x[i] = v;
    }
    return toPcm(x, loop ? 9000 : 14000);
}

// The roles of body 1's samples: looped beds and the goal's roar, and
// one-shot whistles, kicks, groans and cheers; the long one-shots are the
// crowd's reactions, heard at once and for a second, but for the longest,
// the goal's cheer, which swells slowly under the roar.
enum class Role { Bed, Roar, Whistle, Kick, Groan, Cheer, Reaction, GoalCheer };
constexpr u32 kRoarSample = 11;        // the longest loop, 2.5 s
constexpr u32 kGoalCheerSample = 14;   // the longest one-shot, 1.7 s
Role crowdRole(u32 index, size_t bytes, bool loop) {
    if (loop) return index == kRoarSample ? Role::Roar : Role::Bed;
    if (index == kGoalCheerSample) return Role::GoalCheer;
    if (bytes >= 20000) return Role::Reaction;
    if (index % 5 == 4) return Role::Whistle;
    if (bytes <= 3400) return Role::Kick;
    if (index % 5 == 2) return Role::Groan;
    return Role::Cheer;
}

// A Blackman-windowed sinc low-pass at 6 kHz, 81 taps: some 74 dB down from
// 10 kHz on, so the mixer's pitch and the ADPCM keep a crowd under 16 kHz.
// A loop is filtered round its end, so that it stays seamless.
std::vector<double> lowPass(const std::vector<double>& x, bool loop) {
    constexpr int kTaps = 81, kMid = kTaps / 2;
    constexpr double kCut = 6000.0 / 44100.0;
    static const std::vector<double> h = [] {
        std::vector<double> c(kTaps);
        for (int i = 0; i < kTaps; ++i) {
            const double t = double(i - kMid);
            const double sinc = t == 0 ? 2 * kCut : std::sin(2 * M_PI * kCut * t) / (M_PI * t);
            c[size_t(i)] = sinc * (0.42 - 0.5 * std::cos(2 * M_PI * i / (kTaps - 1)) + 0.08 * std::cos(4 * M_PI * i / (kTaps - 1)));
        }
        return c;
    }();
    const long n = long(x.size());
    std::vector<double> y(x.size());
    for (long i = 0; i < n; ++i) {
        double acc = 0;
        for (int k = 0; k < kTaps; ++k) {
            long m = i + kMid - k;
            if (loop) m = ((m % n) + n) % n;
            else if (m < 0 || m >= n) continue;
            acc += h[size_t(k)] * x[size_t(m)];
        }
        y[size_t(i)] = acc;
    }
    return y;
}

// A reaction's swell: the crowd is up within a twentieth of a second, holds
// through most of its first second and has died down by 1.15 s, before its
// cue lets go, so that it is heard at once and leaves the seconds after it.
double reactionSwell(double t) {
    constexpr double kRise = 0.05, kHold = 0.8, kEnd = 1.15;
    if (t < kRise) return 0.5 - 0.5 * std::cos(M_PI * t / kRise);
    if (t < kHold) return 1.0;
    if (t < kEnd) return 0.5 + 0.5 * std::cos(M_PI * (t - kHold) / (kEnd - kHold));
    return 0.0;
}

// Crowd sounds: many voices as noise shaped by slow swells; cheers rise and
// fall; groans sink; whistles are pure and bright; kicks are short thumps.
std::vector<s16> crowdSound(u32 index, size_t n, bool loop) {
    std::vector<double> x(n);
    Rng r{0x5eed0000u + index};
    const Role role = crowdRole(index, n / 28 * 16, loop);
    const bool whistle = role == Role::Whistle;
    if (role == Role::Kick) {
        // the thump's scuff is noise softened by two poles, then low-passed
        // with the crowd, so nothing rings above 16 kHz
        double a = 0, b = 0;
        for (size_t i = 0; i < n; ++i) {
            const double t = double(i) / 44100.0;
            a += 0.3 * (r.next() - a);
            b += 0.3 * (a - b);
            x[i] = (std::sin(2 * M_PI * (90 + 60 * std::exp(-t * 40)) * t) + 0.8 * b) * std::exp(-t * 30) * std::min(1.0, t / 0.001);
        }
        return toPcm(lowPass(x, false), 15000);
    }
    double lp = 0, lp2 = 0;
    const double cut = 0.08 + 0.02 * double(index % 7);
    const double swell = loop ? loopFrequency(0.7 + 0.1 * double(index % 4), n) : 0;
    const double whistleHz = 2600.0 + 40.0 * index;
    std::vector<double> envelope(n, 1.0);
    for (size_t i = 0; i < n; ++i) {
        const double t = double(i) / 44100.0;
        if (whistle) {
            x[i] = std::sin(2 * M_PI * whistleHz * t + 3 * std::sin(2 * M_PI * 30 * t)) *
                   std::min(1.0, double(i) / 300.0) * std::min(1.0, double(n - i) / 600.0);
            continue;
        }
        lp += cut * (r.next() - lp);
        lp2 += cut * (lp - lp2);
        const double body = lp - lp2 * 0.5;
        double env;
        if (role == Role::Roar) env = 0.9 + 0.1 * std::sin(2 * M_PI * swell * t);
        else if (role == Role::Reaction) env = reactionSwell(t) * (1 + 0.15 * std::sin(2 * M_PI * 3 * t));
        else if (loop) env = 0.75 + 0.25 * std::sin(2 * M_PI * swell * t);
        else env = std::sin(M_PI * double(i) / double(n)) * (1 + 0.3 * std::sin(2 * M_PI * 3 * t));
        if (role == Role::Groan) env *= 1.0 - 0.6 * double(i) / double(n);
        envelope[i] = env;
        x[i] = body * env;
    }
    const bool many = role == Role::Roar || role == Role::Reaction || role == Role::GoalCheer;
    if (many) {
        // the roar, the goal's cheer and the reactions are many voices at once:
        // their peaks are rounded off, so that they are loud for their peak and
        // leave the mix its headroom (measured where the swell is near its top)
        const double top = *std::max_element(envelope.begin(), envelope.end());
        double sum = 0;
        size_t held = 0;
        for (size_t i = 0; i < n; ++i)
            if (envelope[i] >= 0.8 * top) sum += x[i] * x[i], ++held;
        const double rms = std::sqrt(sum / double(std::max<size_t>(held, 1)));
        for (double& v : x) v = std::tanh(v / (1.5 * rms));
    }
    if (!whistle) x = lowPass(x, loop);
    const double peak = whistle                    ? 12000
                        : role == Role::Roar       ? 19000
                        : role == Role::Reaction   ? 18000
                        : role == Role::GoalCheer  ? 16000
                        : loop                     ? 13000
                                                   : 14000;
    return toPcm(x, peak);
}

struct Body {
    sbw::HxBank bank;
    std::vector<u8> bx;
};

// One program a sample: program k plays sample k over all keys and velocities.
Body buildBody(u32 body) {
    u32 count = 0;
    const SampleInfo* table = sdrvBuiltinSamples(body, &count);
    Body out;
    sbw::BxBody bx;
    for (u32 k = 0; k < count; ++k) {
        const size_t samples = table[k].size / 16 * 28;
        const bool loop = table[k].loop != 0;
        std::vector<s16> pcm = body == 0 ? menuSound(k, samples, loop) : crowdSound(k, samples, loop);
        adpcm::Options o;
        o.loop = loop;
        o.shapeNoise = true;
        std::vector<u8> a = adpcm::encode(pcm, o);
        if (a.size() != table[k].size) throw std::runtime_error("sound: sample size differs from the table");
        const u32 offset = bx.add(a);
        out.bank.sampleData.push_back({offset, 44100});
        sbw::HxSample s;
        s.dataIndex = u8(k);
        // Beds swell in over a quarter of a second and fade out as slowly.
        if (loop && body == 1) s.env1 = 48 << 8 | 0x0f, s.env2 = 0x7f << 6 | 14;
        // The roar comes in within a tenth of a second and dies away over 1.5 s.
        if (body == 1 && crowdRole(k, table[k].size, loop) == Role::Roar) s.env1 = 44 << 8 | 0x0f, s.env2 = 0x7f << 6 | 15;
        out.bank.samples.push_back(s);
        out.bank.sampleSets.push_back({0, 127, {u16(k)}});
        sbw::HxProgram p;
        sbw::HxRegion g;
        g.sampleSet = u16(k);
        p.regions = {g};
        out.bank.programs.push_back(p);
    }
    out.bx = bx.bytes();
    return out;
}

std::vector<u8> heldLoop(u8 program, u8 volume) {
    sbw::KdtTrack t;
    t.delta(0).program(program, true).control(7, volume, true).loopStart(true).note(60, 100);
    t.delta(4000000).offLast().delta(0).loopEnd().end();
    return sbw::kdtBuild({t});
}

std::vector<u8> oneNote(u8 program, u32 steps) {
    sbw::KdtTrack t;
    t.delta(0).program(program, true).note(60, 120).delta(steps).offLast().delta(0).end();
    return sbw::kdtBuild({t});
}

// Sequences run at the driver's fixed rate: 800 steps of delta a second.
constexpr u32 kDeltaPerSecond = 800;

// The goal's roar: the looped roar held for three and a half seconds at full level, then
// let go to die away, so that the seconds after a goal stay over the crowd
// around it however loud a chance before it made the crowd.
std::vector<u8> goalRoar(u8 roar) {
    sbw::KdtTrack t;
    t.delta(0).program(roar, true).note(60, 127).delta(7 * kDeltaPerSecond / 2).offLast().delta(0).end();
    return sbw::kdtBuild({t});
}

sbw::TxEntry shot(u32 id, u8 program) { return {id, false, program, 60, 110, 127, {}}; }
sbw::TxEntry seq(u32 id, std::vector<u8> kdt, u8 volume = 127) { return {id, true, 0, 0, 0, volume, std::move(kdt)}; }

// Programs of body 1 by role, in sample order.
std::vector<u8> programsOf(Role want) {
    u32 count = 0;
    const SampleInfo* t = sdrvBuiltinSamples(1, &count);
    std::vector<u8> out;
    for (u32 k = 0; k < count; ++k)
        if (crowdRole(k, t[k].size, t[k].loop != 0) == want) out.push_back(u8(k));
    return out;
}

// Every crowd cue of a level that lies in a bank set: a held bed for cues 0
// and 1, a reaction, groan or whistle otherwise; ids of kinds 2-5 are
// sequences, 6-9 one-shots.
void addCrowdCues(std::vector<sbw::TxEntry>& out, int level, u32 bankSet) {
    const std::vector<u8> beds = programsOf(Role::Bed), reactions = programsOf(Role::Reaction),
                          groans = programsOf(Role::Groan), whistles = programsOf(Role::Whistle);
    // The cues the reaction processes play (to shots, chances, fouls and goals)
    // are reactions, so that each is heard at once and for a second.
    std::set<int> reactionCues;
    for (int e = 0; e < 95; ++e) reactionCues.insert(crwdReactionCue(e));   // the table's 95 entries
    std::set<u32> have;
    for (const sbw::TxEntry& e : out) have.insert(e.id);
    for (int cue = 0; cue < kDirectorCues; ++cue) {
        const u32 id = crwdCueOf(level, cue);
        if (!id || ((id >> 18) & 7) != bankSet || !have.insert(id & 0x3ff).second) continue;
        const u32 kind = (id >> 25) & 15, entry = id & 0x3ff;
        // The goal cheers (cues 3, 4 and the celebration's 29-31) are the
        // goal's cheer; cue 4 is the held roar.
        const bool goal = cue == 3 || cue == 4 || (cue >= 29 && cue <= 31);
        const std::vector<u8>& pool = reactionCues.count(cue) ? reactions
                                      : cue % 7 == 2                ? groans
                                      : cue % 11 == 10              ? whistles
                                                                    : reactions;
        const u8 prog = cue <= 1 ? beds[size_t(cue)] : goal ? u8(kGoalCheerSample) : pool[size_t(cue) % pool.size()];
        // The beds sit under the commentary and stay heard; a reaction rises
        // over them, the goal's roar over both.
        const u8 volume = 127;
        std::vector<u8> kdt = cue <= 1 ? heldLoop(prog, 96) : cue == 4 ? goalRoar(programsOf(Role::Roar).at(0)) : oneNote(prog, 1000);
        if (kind >= 2 && kind <= 5) out.push_back(seq(entry, std::move(kdt), volume));
        else out.push_back({entry, false, prog, 60, volume, 127, {}});
    }
}

// The voice lists of the effect scheduler's crowd slots (bank set 7).
void addVoiceLists(std::vector<sbw::TxEntry>& out) {
    const std::vector<u8> cheers = programsOf(Role::Cheer);
    std::set<u32> have;
    for (int slot = 0; slot < kSfxSlots; ++slot)
        for (const SfxVariant& v : sfxBuiltinParams(slot).variant)
            for (s32 i = 0; i < v.count; ++i) {
                const u32 id = v.ids[i];
                if (((id >> 18) & 7) != 7 || !have.insert(id & 0x3ff).second) continue;
                const u32 kind = (id >> 25) & 15, entry = id & 0x3ff;
                const u8 prog = cheers[entry % cheers.size()];
                if (kind >= 2 && kind <= 5) out.push_back(seq(entry, oneNote(prog, 500), 40));
                else out.push_back({entry, false, prog, 60, 40, 127, {}});
            }
}

struct File {
    u32 fileId;
    const char* name;
    std::vector<u8> bytes;
    u32 slot;
};

void addSoundBanks(mkdisc::Disc& disc) {
    const Body b0 = buildBody(0), b1 = buildBody(1);
    std::vector<sbw::TxEntry> system, play, club, cz, yaji;
    for (u32 e = 0; e < 12; ++e) system.push_back(shot(e, u8(e)));  // menu ids 0x8c008000 + e
    for (u32 e = 0; e < 20; ++e) play.push_back(shot(e, u8(20 + e)));
    addCrowdCues(club, 3, 2);
    club.push_back(shot(0x191, programsOf(Role::Reaction).at(1)));   // the entrance crowd
    cz = {seq(201, heldLoop(5, 50)), shot(202, 12)};
    addCrowdCues(cz, 0, 5);
    addVoiceLists(yaji);
    const File files[] = {
        {74380, "00_SYSTEM.tx", sbw::txBuild(system), 1488},   {74381, "01_PLAY.tx", sbw::txBuild(play), 13936},
        {74382, "02_CL_GAME.tx", sbw::txBuild(club), 30048},   {74383, "05_CZ_GAME.tx", sbw::txBuild(cz), 9008},
        {74384, "06_RDC_YAJI.tx", sbw::txBuild(yaji), 5216},   {74385, "bank00.bx", b0.bx, 53088},
        {74386, "bank00.hx", sbw::hxBuild(b0.bank), 2576},     {74388, "bank01.bx", b1.bx, 844592},
        {74389, "bank01.hx", sbw::hxBuild(b1.bank), 10512},
    };
    for (const File& f : files) {
        if (f.bytes.size() > f.slot)
            throw std::runtime_error(std::string("sound: ") + f.name + " is larger than its bank slot");
        const std::vector<std::string> archives = disc.archivesOf((f.fileId >> 16) & 7);
        disc.add(archives.at(0), f.fileId & 0xffff, f.bytes, f.name, false);
    }
}

}  // namespace

MKDISC_CONTENT(sound, addSoundBanks);
