#include "menu/menu_entries.h"

// Weak: the toolkit's modules replace them as they are built.
__attribute__((weak)) void mnNowLoadingIconStart() {}
__attribute__((weak)) void mnNowLoadingIconStop() {}
__attribute__((weak)) void mnNowLoadingIconSetVisible(int) {}
