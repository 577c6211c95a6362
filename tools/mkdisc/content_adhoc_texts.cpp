// The wireless set-up's texts: the host-or-join window, its waits, notices and
// error dialogs. The loader keeps one copy of a block id (the first loaded
// file's), so these entries join the blocks of the message files that are
// resident while the set-up runs, rather than a file of their own.
#include "disc.h"

#include <stdexcept>
#include <string>
#include <vector>

namespace {

struct Text {
    u32 id;   // block << 16 | entry
    const char* text;
};

// The disc's four languages share these English texts, as they share the
// other menu texts.
const Text kTexts[] = {
    // The dialogs' choices and the quit confirmation.
    {0x006C0006, "Yes"},
    {0x006C0007, "No"},
    {0x006C001F, "Leave the wireless match?"},
    // The error dialogs.
    {0x006C008D, "A communication error occurred."},
    {0x006C008F, "The connection could not be kept. Please try again."},
    {0x006C0091, "A member has left the group."},
    {0x006C0093, "The connection to a member was lost."},
    {0x006C010E, "The host has ended the session."},
    {0x006C010F, "The wireless switch is off. Turn it on and try again."},
    {0x00C8010C, "The host has closed the room."},
    {0x00C80117, "Your opponent has left the match."},
    {0x00C80119, "The session has been closed."},
    // The lost link and the unreachable service, with their code.
    {0x006C008E, "The link to the other console was lost (%s)."},
    {0x03270087, "The network service could not be reached (%s)."},
    // The entry window: host or join, by road.
    {0x00C800ED, "Host a wireless match, or join one?"},
    {0x00C80113, "Host a session, or join one?"},
    {0x012C01E8, "Host a match"},
    {0x012C01E9, "Join a match"},
    {0x012C01E6, "Host a party"},
    {0x012C01E7, "Join a party"},
    {0x012C01FB, "Host a session"},
    {0x012C01FC, "Join a session"},
    {0x00C80100, "Every member picks a club; the host then deals the pairing order."},
    {0x03270097, "The console runs on its battery. Connect the AC adapter so the link holds."},
    // The set-up's waits and notices.
    {0x0327007F, "Starting the wireless link..."},
    {0x01FA0002, "Waiting for the other consoles..."},
    {0x03270085, "Waiting for the other members' clubs..."},
    {0x00C80103, "The auction is about to begin."},
    {0x00C80108, "Waiting for the other members..."},
    {0x02790016, "The alternates have been dealt."},
    {0x02790020, "Leave the session?"},
    {0x02790021, "A member has left: the session has ended."},
    {0x00C80128, "The connection has been lost."},
    {0x0327007C, "The member could not be reached."},
};

}  // namespace

namespace mkdisc {

std::vector<msgw::Block> withAdhocTexts(std::vector<msgw::Block> blocks, const std::vector<u16>& ids) {
    for (const Text& t : kTexts) {
        const u16 block = u16(t.id >> 16);
        bool wanted = false;
        for (u16 id : ids) wanted = wanted || id == block;
        if (!wanted) continue;
        msgw::Block* b = nullptr;
        for (msgw::Block& x : blocks)
            if (x.blockId == block) b = &x;
        if (!b) b = &blocks.emplace_back(msgw::Block{block, {}});
        const s16 entry = s16(t.id & 0xFFFF);
        for (const msgw::Entry& e : b->entries)
            if (e.id == entry) throw std::runtime_error("set-up texts: entry " + std::to_string(t.id) + " twice");
        std::string text, err;
        if (!msgw::encodeText(t.text, &text, &err)) throw std::runtime_error("set-up texts: " + err);
        b->entries.push_back({entry, 0, text});
    }
    return blocks;
}

}  // namespace mkdisc
