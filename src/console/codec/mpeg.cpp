/*
 * Feeds a movie through a ring of 2048-byte packets and out as pictures and sound.
 * sceMpegRingbufferPut lets a callback fill free slots; asking for an access unit then pulls
 * packets through demux, and takePacket joins their payloads into whole units queued per stream.
 * The decoders turn a taken unit into pixels or samples. One thread may fill while another takes,
 * because the ring's counters move under gRingLock; taking and decoding belong on a single thread.
 * The ring is constructed first, then the handle, then the streams, an order qmov::walk follows
 * from start to finish.
 */
#include "console/codec/mpeg.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <mutex>
#include <new>
#include <vector>

namespace qmov {

namespace {
u16 rd16(const u8* p) { return u16(p[0] | p[1] << 8); }
// Each byte is widened before its shift: a byte of 0x80 or more moved up 24 bits would not fit a
// signed int.
u32 rd32(const u8* p) { return u32(p[0]) | u32(p[1]) << 8 | u32(p[2]) << 16 | u32(p[3]) << 24; }
}  // namespace

bool parseHeader(const u8* b, u32 n, Header* out) {
    // Null and length are tested first, since the checks below read as far as byte 31.
    if (b == nullptr || n < kHeaderBytes || std::memcmp(b, "QMOV", 4) != 0 || rd16(b + 4) != 1) return false;
    const u32 offset = rd32(b + 8), size = rd32(b + 12);
    // A size of 0 passes, being a whole number of packets.
    if (offset < kHeaderBytes || offset % kPacket != 0 || size % kPacket != 0) return false;
    if (rd16(b + 16) != kWidth || rd16(b + 18) != kHeight || rd32(b + 20) != kVideoStep) return false;
    if (rd32(b + 24) != kAudioRate || rd16(b + 28) != kUnitSamples || rd16(b + 30) != 2) return false;
    *out = Header{offset, size};
    return true;
}

// The fields are filled in even when the result is false, so test the result before using them. A
// payload of 2032 passes and 2033 fails, since 16 + 2032 is the whole packet.
bool parsePacket(const u8* p, PacketHead* out) {
    out->stream = p[0];
    out->flags = p[1];
    out->payload = rd16(p + 2);
    out->unitBytes = rd32(p + 4);
    // Joined as unsigned and cast last, so eight 0xff bytes come out as -1, the mark for no time.
    out->pts = s64(u64(rd32(p + 8)) | u64(rd32(p + 12)) << 32);
    return out->payload <= kPayloadMax;
}

}  // namespace qmov

// Pieces of the current unit gather in partial; whole units wait in ready, oldest first.
struct MpegStream {
    int type = -1;
    bool registered = false;
    struct Unit {
        s64 pts;
        std::vector<u8> bytes;
        int packets;
    };
    std::deque<Unit> ready;
    Unit partial{};
    u32 expect = 0;  // bytes of the unit under way; 0: none
};

// Lives in memory the caller supplies, so its vectors and queues are released only by the explicit
// destructor call in sceMpegDelete.
struct MpegState {
    SceMpegRingbuffer* ring = nullptr;
    int frameWidth = 0;
    // Indexed both by the packet's stream number and by the SCE_MPEG_STREAM_ value, so the two
    // numberings must stay equal.
    MpegStream streams[2];
    std::vector<u8> esAvc;  // the AVC elementary-stream buffer handed out
    std::vector<u8> picture;
};

namespace {

// The reader thread puts while the caller takes: the counts and positions move
// under this lock (one movie plays at a time).
std::mutex gRingLock;

// Units a stream may hold ahead of its reader before the demultiplexer waits.
constexpr size_t kAheadUnits = 8;
constexpr u32 kAtracEsBytes = qmov::kAudioUnitBytes;

// Bounds the size a first packet may announce, and with it the growth of the partial buffer.
u32 unitLimit(int type) { return type == SCE_MPEG_STREAM_AVC ? qmov::kVideoUnitMax : qmov::kAudioUnitBytes; }

// Call with gRingLock held. The count of held packets can exceed the capacity: 20 held against a
// ring of 16 would give -4, hence the clamp to 0.
int freePackets(const SceMpegRingbuffer* r) { return std::max(0, r->packets - r->filled - r->held); }

// Adds one packet to its stream's unit. A unit of 5000 bytes arrives as 2032 + 2032 + 936, so the
// third packet completes it and adds 3 to held. Takes gRingLock itself, so call it unlocked.
void takePacket(MpegState* m, const u8* p) {
    qmov::PacketHead h{};
    // Padding (0xff) drops out here along with every other number above 1.
    if (!qmov::parsePacket(p, &h) || h.stream > qmov::kStreamAudio) return;
    MpegStream& s = m->streams[h.stream];
    if (!s.registered) return;
    // A first packet abandons whatever was unfinished, so a lost tail does not spill into the next
    // unit.
    if (h.flags & qmov::kFirstOfUnit) {
        s.expect = 0;
        s.partial.bytes.clear();
        if (h.unitBytes == 0 || h.unitBytes > unitLimit(h.stream)) return;  // a unit no decoder takes
        s.expect = h.unitBytes;
        s.partial.pts = h.pts;
        s.partial.packets = 0;
    }
    if (s.expect == 0) return;  // a piece of a unit whose start was lost
    // More bytes than announced: drop the unit. With expect at 0 the remaining pieces are ignored
    // until the next first packet.
    if (s.partial.bytes.size() + h.payload > s.expect) {
        s.expect = 0;
        s.partial.bytes.clear();
        return;
    }
    s.partial.bytes.insert(s.partial.bytes.end(), p + qmov::kPacketHead, p + qmov::kPacketHead + h.payload);
    ++s.partial.packets;
    if (s.partial.bytes.size() == s.expect) {
        std::lock_guard<std::mutex> g(gRingLock);
        // Counted only once the unit is whole. Until then its packets leave their slots free,
        // which lets a unit longer than the ring be assembled at all.
        m->ring->held += s.partial.packets;
        s.ready.push_back(std::move(s.partial));
        s.partial = {};
        s.expect = 0;
    }
}

// Moves packets from the ring into the streams until `want` has a unit.
void demux(MpegState* m, MpegStream* want) {
    u8 packet[qmov::kPacket];
    while (want->ready.empty()) {
        {
            std::lock_guard<std::mutex> g(gRingLock);
            SceMpegRingbuffer* r = m->ring;
            if (r == nullptr || r->filled == 0) return;
            const MpegStream& other = m->streams[want == &m->streams[0] ? 1 : 0];
            // Stops the other queue from growing without bound. The caller gets no data until it
            // takes units from that stream, so both streams must be drained in turn.
            if (other.ready.size() >= kAheadUnits) return;
            // Copied out under the lock, because the filling thread may overwrite the slot once
            // filled drops.
            std::memcpy(packet, r->data + size_t(r->readPos) * qmov::kPacket, qmov::kPacket);
            r->readPos = (r->readPos + 1) % r->packets;
            --r->filled;
        }
        // Must stay outside the locked block: takePacket locks the same non-recursive mutex.
        takePacket(m, packet);
    }
}

// Common body of both getters: demultiplexes on demand, pops the oldest unit and gives its packets
// back to the ring as free space.
int getAu(SceMpeg* handle, MpegStream* s, int type, SceMpegAu* au) {
    if (handle == nullptr || *handle == nullptr || s == nullptr || !s->registered || s->type != type || au == nullptr)
        return SCE_MPEG_ERROR_INVALID_VALUE;
    MpegState* m = *handle;
    demux(m, s);
    if (s->ready.empty()) return SCE_MPEG_ERROR_NO_DATA;
    MpegStream::Unit u = std::move(s->ready.front());
    s->ready.pop_front();
    {
        std::lock_guard<std::mutex> g(gRingLock);
        // Clamped because constructing or destructing the ring sets held to 0 while units may
        // still be queued.
        m->ring->held = std::max(0, m->ring->held - u.packets);
    }
    au->pts = u.pts;
    if (type == SCE_MPEG_STREAM_AVC) {
        // The unit's bytes stay in the handle, so au->es is good only until the next picture unit
        // is taken, the buffer is freed or the handle is deleted.
        m->esAvc = std::move(u.bytes);
        au->es = m->esAvc.data();
        au->bytes = u32(m->esAvc.size());
    } else {
        // Sound is copied to the buffer given to sceMpegInitAu, which needs room for 8192 bytes.
        // With no buffer the unit is still consumed.
        if (au->es != nullptr) std::memcpy(au->es, u.bytes.data(), std::min<size_t>(u.bytes.size(), kAtracEsBytes));
        au->bytes = u32(u.bytes.size());
    }
    return 0;
}

}  // namespace

int sceMpegInit() { return 0; }
int sceMpegFinish() { return 0; }

int sceMpegRingbufferQueryMemSize(int packets) { return packets <= 0 ? SCE_MPEG_ERROR_INVALID_VALUE : packets * int(qmov::kPacket); }

int sceMpegRingbufferConstruct(SceMpegRingbuffer* ring, int packets, void* data, int size, SceMpegRingbufferCB cb,
                               void* arg) {
    // 16 packets need 32768 bytes. The count is tested before the query, so a negative error code
    // is never taken for the required size.
    if (ring == nullptr || data == nullptr || packets <= 0 || size < sceMpegRingbufferQueryMemSize(packets))
        return SCE_MPEG_ERROR_INVALID_VALUE;
    std::lock_guard<std::mutex> g(gRingLock);
    *ring = SceMpegRingbuffer{packets, 0, 0, 0, 0, static_cast<u8*>(data), cb, arg};
    return 0;
}

int sceMpegRingbufferDestruct(SceMpegRingbuffer* ring) {
    if (ring == nullptr) return SCE_MPEG_ERROR_INVALID_VALUE;
    std::lock_guard<std::mutex> g(gRingLock);
    ring->filled = ring->readPos = ring->writePos = ring->held = 0;
    return 0;
}

int sceMpegRingbufferAvailableSize(const SceMpegRingbuffer* ring) {
    if (ring == nullptr) return SCE_MPEG_ERROR_INVALID_VALUE;
    std::lock_guard<std::mutex> g(gRingLock);
    return freePackets(ring);
}

int sceMpegRingbufferPut(SceMpegRingbuffer* ring, int packets, int available) {
    if (ring == nullptr || ring->callback == nullptr || packets < 0) return SCE_MPEG_ERROR_INVALID_VALUE;
    int want = std::min(packets, available);
    int done = 0;
    while (want > 0) {
        int pos, n;
        {
            std::lock_guard<std::mutex> g(gRingLock);
            // Limited to the slots before the ring's end, so the callback gets one contiguous run.
            // With 16 empty slots, writePos 12 and 10 wanted, the first pass reads 4 and the
            // second reads 6 from slot 0.
            n = std::min({want, freePackets(ring), ring->packets - ring->writePos});
            pos = ring->writePos;
        }
        if (n <= 0) break;
        // Runs unlocked so a slow read does not hold up the taking thread. The slots are not in
        // filled yet, so nobody reads them, but two threads putting at once would get the same
        // position.
        const int got = ring->callback(ring->data + size_t(pos) * qmov::kPacket, n, ring->cbArg);
        // Packets already put win over the error, so the caller learns how far it got.
        if (got < 0) return done > 0 ? done : got;
        const int put = std::min(got, n);
        {
            std::lock_guard<std::mutex> g(gRingLock);
            ring->writePos = (ring->writePos + put) % ring->packets;
            ring->filled += put;
        }
        done += put;
        want -= put;
        // A short read means the source has no more to give now.
        if (put < n) break;
    }
    return done;
}

// Rounded up to a multiple of 64: a state of 300 bytes would ask for 320.
int sceMpegQueryMemSize() { return int((sizeof(MpegState) + 63) & ~size_t(63)); }

int sceMpegCreate(SceMpeg* handle, void* data, int size, SceMpegRingbuffer* ring, int frameWidth) {
    if (handle == nullptr || data == nullptr || size < sceMpegQueryMemSize() || ring == nullptr ||
        frameWidth < qmov::kWidth)
        return SCE_MPEG_ERROR_INVALID_VALUE;
    MpegState* m = new (data) MpegState;
    m->ring = ring;
    m->frameWidth = frameWidth;
    *handle = m;
    return 0;
}

// Stream pointers and picture bytes obtained from the handle die with it. The handle becomes null,
// so a second call returns an error.
int sceMpegDelete(SceMpeg* handle) {
    if (handle == nullptr || *handle == nullptr) return SCE_MPEG_ERROR_INVALID_VALUE;
    (*handle)->~MpegState();
    *handle = nullptr;
    return 0;
}

int sceMpegQueryStreamOffset(SceMpeg* handle, const void* header, u32* offset) {
    qmov::Header h{};
    if (handle == nullptr || offset == nullptr) return SCE_MPEG_ERROR_INVALID_VALUE;
    // The full header length is assumed, so the caller must pass 2048 readable bytes.
    if (!qmov::parseHeader(static_cast<const u8*>(header), qmov::kHeaderBytes, &h)) return SCE_MPEG_ERROR_BAD_STREAM;
    *offset = h.offset;
    return 0;
}

int sceMpegQueryStreamSize(const void* header, u32* size) {
    qmov::Header h{};
    if (size == nullptr) return SCE_MPEG_ERROR_INVALID_VALUE;
    if (!qmov::parseHeader(static_cast<const u8*>(header), qmov::kHeaderBytes, &h)) return SCE_MPEG_ERROR_BAD_STREAM;
    *size = h.size;
    return 0;
}

// The result points into the handle: it must not be freed, and it ends with the handle.
MpegStream* sceMpegRegistStream(SceMpeg* handle, int type, int channel) {
    if (handle == nullptr || *handle == nullptr || channel != 0 || (type != SCE_MPEG_STREAM_AVC && type != SCE_MPEG_STREAM_ATRAC))
        return nullptr;
    MpegStream& s = (*handle)->streams[type];
    s = MpegStream{};
    s.type = type;
    s.registered = true;
    return &s;
}

void sceMpegUnRegistStream(SceMpeg* handle, MpegStream* stream) {
    if (handle == nullptr || *handle == nullptr || stream == nullptr) return;
    *stream = MpegStream{};
}

// Returns the address of the vector object as a token, not byte storage. Pass it only to
// sceMpegInitAu and sceMpegFreeAvcEsBuf.
void* sceMpegMallocAvcEsBuf(SceMpeg* handle) {
    if (handle == nullptr || *handle == nullptr) return nullptr;
    return &(*handle)->esAvc;
}

void sceMpegFreeAvcEsBuf(SceMpeg* handle, void* buf) {
    if (handle == nullptr || *handle == nullptr || buf != &(*handle)->esAvc) return;
    // Swapping with an empty vector gives the memory back, which clear() need not do.
    std::vector<u8>().swap((*handle)->esAvc);
}

// The token leaves es null, since sceMpegGetAvcAu points it at the real bytes; any other buffer is
// kept as the target for sound.
int sceMpegInitAu(SceMpeg* handle, void* esBuf, SceMpegAu* au) {
    if (handle == nullptr || *handle == nullptr || au == nullptr) return SCE_MPEG_ERROR_INVALID_VALUE;
    *au = SceMpegAu{-1, esBuf == &(*handle)->esAvc ? nullptr : static_cast<u8*>(esBuf), 0};
    return 0;
}

int sceMpegQueryAtracEsSize(SceMpeg* handle, int* esSize, int* outSize) {
    if (handle == nullptr || *handle == nullptr || esSize == nullptr || outSize == nullptr)
        return SCE_MPEG_ERROR_INVALID_VALUE;
    *esSize = int(kAtracEsBytes);
    *outSize = int(qmov::kAudioUnitBytes);
    return 0;
}

int sceMpegGetAvcAu(SceMpeg* handle, MpegStream* stream, SceMpegAu* au) {
    return getAu(handle, stream, SCE_MPEG_STREAM_AVC, au);
}

int sceMpegGetAtracAu(SceMpeg* handle, MpegStream* stream, SceMpegAu* au) {
    return getAu(handle, stream, SCE_MPEG_STREAM_ATRAC, au);
}

int sceMpegAvcDecode(SceMpeg* handle, SceMpegAu* au, int frameWidth, void* out, int* gotPicture) {
    if (gotPicture != nullptr) *gotPicture = 0;
    if (handle == nullptr || *handle == nullptr || au == nullptr || out == nullptr || gotPicture == nullptr ||
        frameWidth < qmov::kWidth)
        return SCE_MPEG_ERROR_INVALID_VALUE;
    MpegState* m = *handle;
    if (au->es == nullptr || au->bytes == 0) return SCE_MPEG_ERROR_NO_DATA;
    m->picture.resize(qmov::kPictureBytes);
    uLongf outLen = qmov::kPictureBytes;
    const int z = uncompress(m->picture.data(), &outLen, au->es, au->bytes);
    // Marks the unit as used, so decoding it again gives SCE_MPEG_ERROR_NO_DATA.
    au->bytes = 0;
    // A picture that unpacks short is refused as well, so stale rows never reach out.
    if (z != Z_OK || outLen != qmov::kPictureBytes) return SCE_MPEG_ERROR_BAD_STREAM;
    u8* dst = static_cast<u8*>(out);
    // Rows are packed in the source but spaced by frameWidth in out: at 512, 1920 bytes are
    // written every 2048 and the other 128 stay untouched.
    for (int y = 0; y < qmov::kHeight; ++y)
        std::memcpy(dst + size_t(y) * size_t(frameWidth) * 4, m->picture.data() + size_t(y) * qmov::kWidth * 4,
                    qmov::kWidth * 4);
    *gotPicture = 1;
    return 0;
}

// Pictures come out as they are decoded: nothing is held back.
int sceMpegAvcDecodeFlush(SceMpeg* handle) { return handle == nullptr ? SCE_MPEG_ERROR_INVALID_VALUE : 0; }

// out needs room for 8192 bytes: 2048 samples of two channels, two bytes each.
int sceMpegAtracDecode(SceMpeg* handle, SceMpegAu* au, void* out, int /*init*/) {
    if (handle == nullptr || *handle == nullptr || au == nullptr || out == nullptr) return SCE_MPEG_ERROR_INVALID_VALUE;
    if (au->es != nullptr && au->bytes == qmov::kAudioUnitBytes)
        std::memcpy(out, au->es, qmov::kAudioUnitBytes);
    else
        std::memset(out, 0, qmov::kAudioUnitBytes);
    return 0;
}

namespace qmov {

bool walk(const u8* bytes, size_t n, const WalkCalls& calls) {
    Header h{};
    // The offset is checked before it is subtracted, so n - h.offset cannot wrap.
    if (n < kHeaderBytes || !parseHeader(bytes, kHeaderBytes, &h) || h.offset > n || h.size > n - h.offset) return false;
    struct Source {
        const u8* at;
        u32 left;
    } src{bytes + h.offset, h.size / kPacket};
    // Captures nothing, so it converts to the plain callback pointer; its position travels in arg.
    // Returns 0 once the source is used up.
    const auto read = [](void* data, int packets, void* arg) -> int {
        Source* s = static_cast<Source*>(arg);
        const u32 k = std::min<u32>(u32(packets), s->left);
        std::memcpy(data, s->at, size_t(k) * kPacket);
        s->at += size_t(k) * kPacket;
        s->left -= k;
        return int(k);
    };
    constexpr int kRing = 16;
    std::vector<u8> ringMem(size_t(kRing) * kPacket);
    std::vector<u8> mpegMem(static_cast<size_t>(sceMpegQueryMemSize()));
    SceMpegRingbuffer ring{};
    SceMpeg mpeg = nullptr;
    sceMpegRingbufferConstruct(&ring, kRing, ringMem.data(), int(ringMem.size()), read, &src);
    sceMpegCreate(&mpeg, mpegMem.data(), int(mpegMem.size()), &ring, 512);
    MpegStream* video = sceMpegRegistStream(&mpeg, SCE_MPEG_STREAM_AVC, 0);
    MpegStream* audio = sceMpegRegistStream(&mpeg, SCE_MPEG_STREAM_ATRAC, 0);
    SceMpegAu vau{}, aau{};
    sceMpegInitAu(&mpeg, sceMpegMallocAvcEsBuf(&mpeg), &vau);
    std::vector<u8> es(kAudioUnitBytes), frame(size_t(512) * kHeight * 4), rgba(kPictureBytes);
    std::vector<s16> pcm(kUnitSamples * 2);
    sceMpegInitAu(&mpeg, es.data(), &aau);
    for (;;) {
        sceMpegRingbufferPut(&ring, kRing, sceMpegRingbufferAvailableSize(&ring));
        bool any = false;
        // Both streams are drained on each pass, since a full queue on one side stops demux for
        // the other.
        while (sceMpegGetAtracAu(&mpeg, audio, &aau) == 0) {
            any = true;
            sceMpegAtracDecode(&mpeg, &aau, pcm.data(), 0);
            if (calls.sound) calls.sound(aau.pts, pcm.data());
        }
        while (sceMpegGetAvcAu(&mpeg, video, &vau) == 0) {
            any = true;
            int got = 0;
            sceMpegAvcDecode(&mpeg, &vau, 512, frame.data(), &got);
            // A picture that fails to unpack is skipped and the walk goes on.
            if (!got) continue;
            for (int y = 0; y < kHeight; ++y)
                std::memcpy(rgba.data() + size_t(y) * kWidth * 4, frame.data() + size_t(y) * 512 * 4, kWidth * 4);
            if (calls.picture) calls.picture(vau.pts, rgba.data());
        }
        // Done when a pass yields nothing, the source is used up and every slot is free, meaning
        // nothing is left in the ring or held in queued units.
        if (!any && src.left == 0 && sceMpegRingbufferAvailableSize(&ring) == kRing) break;
    }
    sceMpegFreeAvcEsBuf(&mpeg, &mpeg->esAvc);
    sceMpegUnRegistStream(&mpeg, video);
    sceMpegUnRegistStream(&mpeg, audio);
    sceMpegDelete(&mpeg);
    sceMpegRingbufferDestruct(&ring);
    return true;
}

}  // namespace qmov
