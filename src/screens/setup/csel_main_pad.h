// The pad number of the main user. Least form until the side select lands.
#pragma once

int cselMainPad();
