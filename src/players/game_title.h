// The game's title texts by form.
#pragma once

const char* gameTitleText(int form);  // never null
