// Least form of the online session's flag (1 while a two-console session
// holds the sides); the online session work replaces it.
#pragma once

int onlGetSessionFlag();
