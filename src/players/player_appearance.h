// The players' models linked to their sides and looks before a match.
#pragma once

void pmdSetupPlayerModels();
