#include "menu/easy_help.h"

// The bar's layout comes with the layouts; until then it shows nothing.
void mnEasyHelpInitMain() {}
void mnEasyHelpTerm() {}
