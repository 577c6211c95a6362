#include "gfx2d/message_text.h"

// Weak: the message tables' module answers once it is built.
__attribute__((weak)) const char* msgGetText(u32) { return nullptr; }
__attribute__((weak)) const char* msgGetTextMapped(u32 id) { return msgGetText(id); }
