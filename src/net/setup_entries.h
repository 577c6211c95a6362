// The ad hoc set-up flow's and the session records' entries as the network
// core includes them.
#pragma once

#include "net/adhoc_setup.h"
#include "net/session_records.h"
