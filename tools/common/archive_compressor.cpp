/*
 * Compresses a buffer back to front with a hash-chain match search and a variable-length bit code.
 * The leading kLaylaPlainSize bytes stay uncoded and are stored after the stream. The result is
 * expanded again in place and compared with the input before it is returned; an empty vector means
 * that the caller has no usable compressed form.
 */
#include "archive_compressor.h"

#include "runtime/archive_compression.h"

#include <algorithm>
#include <cstring>

namespace {

// Bits go out most significant first; the expander reads the bytes from the
// stream's top down, so the finished byte sequence is stored reversed.
struct BitWriter {
    std::vector<u8> bytes;
    u32 acc = 0;
    int n = 0;
    void put(u32 value, int count) {
        for (int i = count - 1; i >= 0; --i) {
            acc = (acc << 1) | ((value >> i) & 1);
            if (++n == 8) {
                bytes.push_back(u8(acc));
                acc = 0;
                n = 0;
            }
        }
    }
    void flush() {
        // Left-over bits move to the top of the last byte, with zeros below: 101 becomes 0xA0.
        if (n) bytes.push_back(u8(acc << (8 - n)));
        acc = 0;
        n = 0;
    }
};

constexpr u32 kMinMatch = 3;
constexpr u32 kMinDist = 3;
constexpr u32 kMaxDist = 8191 + 3;
constexpr u32 kMaxMatch = 0x10000;
constexpr u32 kHashBits = 15;
constexpr u32 kWindow = 1u << 14;  // at least kMaxDist + 1
constexpr int kChainDepth = 48;

inline u32 hash3(const u8* p) { return ((u32(p[0]) << 16 | u32(p[1]) << 8 | p[2]) * 2654435761u) >> (32 - kHashBits); }

// A field of all ones means that the length continues in the next, wider field. Length 50 is
// written as 3, 7, 31 and then 6, 18 bits in all. The closing byte is below 255 and is written
// even when zero, so 299 ends in 255, 0.
void putLength(BitWriter& w, u32 len) {
    if (len < 6) { w.put(len - 3, 2); return; }
    w.put(3, 2);
    if (len < 13) { w.put(len - 6, 3); return; }
    w.put(7, 3);
    if (len < 44) { w.put(len - 13, 5); return; }
    w.put(31, 5);
    u32 rest = len - 44;
    while (rest >= 255) { w.put(255, 8); rest -= 255; }
    w.put(rest, 8);
}

}  // namespace

std::vector<u8> laylaCompress(const u8* data, std::size_t size) {
    // The upper limit keeps positions within s32, which the chains use with -1 as their end mark.
    if (!data || size <= kLaylaPlainSize || size > 0x7FFF0000u) return {};
    const u32 m = u32(size - kLaylaPlainSize);
    // The coded part, reversed: the expander produces it from its end.
    std::vector<u8> r(m);
    for (u32 j = 0; j < m; ++j) r[j] = data[size - 1 - j];

    std::vector<s32> head(1u << kHashBits, -1);
    std::vector<s32> prev(kWindow, -1);
    auto insert = [&](u32 j) {
        // The hash reads three bytes, so the last two positions cannot start a match.
        if (j + kMinMatch > m) return;
        u32 h = hash3(&r[j]);
        prev[j & (kWindow - 1)] = head[h];
        head[h] = s32(j);
    };

    BitWriter w;
    u32 j = 0;
    while (j < m) {
        u32 bestLen = 0, bestDist = 0;
        if (j + kMinMatch <= m) {
            u32 limit = std::min(kMaxMatch, m - j);
            s32 cand = head[hash3(&r[j])];
            for (int depth = 0; cand >= 0 && depth < kChainDepth; ++depth) {
                u32 dist = j - u32(cand);
                if (dist > kMaxDist) break;
                // A candidate can only beat the best match if it also agrees at offset bestLen, so
                // one comparison rejects most work early. Distances below 3 have no code and are
                // passed over, but the walk goes on to older positions.
                if (dist >= kMinDist && r[cand + bestLen] == r[j + bestLen]) {
                    u32 len = 0;
                    while (len < limit && r[cand + len] == r[j + len]) ++len;
                    if (len > bestLen) {
                        bestLen = len;
                        bestDist = dist;
                        if (len == limit) break;
                    }
                }
                s32 next = prev[u32(cand) & (kWindow - 1)];
                // Positions must strictly fall along a chain, which guarantees that the walk ends.
                if (next >= cand) break;
                cand = next;
            }
        }
        if (bestLen >= kMinMatch) {
            w.put(1, 1);
            // Thirteen bits hold distances 3 to 8194 as 0 to 8191. The shortest match costs 16
            // bits against 27 for three literals.
            w.put(bestDist - 3, 13);
            putLength(w, bestLen);
            // Positions inside the match are entered too, so that later matches can start there.
            for (u32 k = 0; k < bestLen; ++k) insert(j + k);
            j += bestLen;
        } else {
            w.put(0, 1);
            w.put(r[j], 8);
            insert(j);
            ++j;
        }
    }
    w.flush();

    const u32 streamSize = u32(w.bytes.size());
    const std::size_t memberSize = kLaylaHeaderSize + std::size_t(streamSize) + kLaylaPlainSize;
    // A member that is no smaller than the input is given up.
    if (memberSize >= size) return {};
    std::vector<u8> out(memberSize);
    std::memcpy(out.data(), kLaylaSignature, 8);
    wrU32(&out[8], m);
    wrU32(&out[12], streamSize);
    for (u32 i = 0; i < streamSize; ++i) out[kLaylaHeaderSize + streamSize - 1 - i] = w.bytes[i];
    std::memcpy(&out[kLaylaHeaderSize + streamSize], data, kLaylaPlainSize);

    // The runtime expands where the member lies; keep only members that allow it.
    std::vector<u8> trial(size);
    std::memcpy(trial.data(), out.data(), memberSize);
    u8 work[kLaylaWorkSize];
    if (laylaExpand(work, trial.data(), u32(memberSize), trial.data(), u32(size)) != size ||
        std::memcmp(trial.data(), data, size) != 0)
        return {};
    return out;
}
