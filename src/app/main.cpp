#include "console/memory.h"

#include <cstdio>

int main() {
    mem::init();
    std::puts("qal2010_psp: console memory mapped");
    return 0;
}
