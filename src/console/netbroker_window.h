// The broker's memory of recent datagrams: a repeat is counted only within a
// bounded window of the last datagrams, so a long run holds a fixed amount.
#pragma once

#include "console/types.h"

#include <unordered_map>
#include <vector>

namespace netwire {

class SeenWindow {
public:
    explicit SeenWindow(size_t capacity) : ring_(capacity ? capacity : 1) {}
    // True when `hash` is among the last `capacity` datagrams; it joins them.
    bool repeat(u64 hash) {
        bool again = counts_.count(hash) != 0;
        if (filled_ == ring_.size()) {
            u64 old = ring_[next_];
            auto it = counts_.find(old);
            if (it != counts_.end() && --it->second == 0) counts_.erase(it);
        } else {
            ++filled_;
        }
        ring_[next_] = hash;
        counts_[hash]++;
        next_ = (next_ + 1) % ring_.size();
        return again;
    }
    size_t size() const { return filled_; }
    size_t distinct() const { return counts_.size(); }

private:
    std::vector<u64> ring_;
    std::unordered_map<u64, u32> counts_;
    size_t next_ = 0, filled_ = 0;
};

}  // namespace netwire
