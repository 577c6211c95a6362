// The lobby display of the network sessions.
#pragma once

void lobbyDisplayStep();
