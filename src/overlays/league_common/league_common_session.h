#pragma once

// Called when a multi-console session hands over or ends.
void lcoSessionHook();
