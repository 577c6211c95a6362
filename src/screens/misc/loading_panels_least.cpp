#include "screens/misc/loading_panels.h"

// Until the panel pages come, a set is ready at once and its pages draw nothing.
void ldpSetStart(int) {}
void ldpPagesReset() {}
int ldpSetLoadStep() { return 1; }
void ldpPageSelect(int, int) {}
void ldpPagePoll() {}
void ldpPageCmd(int) {}
void ldpPageFrame() {}
void ldpPagesEnd() {}
void ldpPagesEndAll() {}
