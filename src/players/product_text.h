// The product's title in its eleven forms, for the current text language.
#pragma once

// Forms 0-10; any other form counts as 0. Never null.
const char* sysProductText(int kind);
