// The side select's rebuild of the match users, as the training hub calls it.
#pragma once

void cselFillNames();
void cselBuildMatchUsers();
