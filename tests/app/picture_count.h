// Counting the pixels of a screenshot's region that pass a colour test.
#pragma once

#include "texture_writer.h"

namespace picture {

template <typename F>
int count(const texw::Picture& p, int x0, int y0, int x1, int y1, F f) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) n += f(p.at(x, y)) ? 1 : 0;
    return n;
}

}  // namespace picture
