#include "football/name_alias.h"

void dbNameAliasLoad(int) {}
