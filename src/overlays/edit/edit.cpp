/*
 * Runs the edit mode's entry points over one EdoState, which live() looks up at every call: the
 * emblem page once a frame, the emblem's name on the text input, and a record of the sequence
 * taken last. Without a state the two step functions report that they are over, so a caller
 * polling them does not wait for ever, and the others give a refused or empty result.
 */
#include "overlays/edit/edit.h"

#include "console/log.h"
#include "menu/text_input.h"
#include "overlays/common/standin.h"
#include "overlays/edit/edit_emblem.h"

#include <cstring>

namespace {

struct EdoState {
    u32 runs;
    u32 sequenceFirst;
    s32 sequenceCount;
    char name[kEdoNameMax + 1];
    char confirmed[kEdoNameMax + 1];
    EdoEmblemPage page;
};

const StandInFn* fns();
EdoState* live(const char* entry) { return stiState<EdoState>(kEdoArea, fns(), entry); }

}  // namespace

// The ended page stays in its last step, so a further call returns 1 at once and raises runs
// again.
int edoMain() {
    EdoState* s = live("edoMain");
    if (!s) return 1;   // nothing to run: the mode ends
    if (edoEmblemPageStep(&s->page) == 0) return 0;
    s->runs++;
    return 1;
}

int edoNameStep() {
    EdoState* s = live("edoNameStep");
    if (!s) return 1;
    const int r = mnTextInputStep(0, 0, 0, 0, kEdoNameMax, 0, s->name, 0);
    if (r == 0) return 0;
    s->runs++;
    if (r == 1) {
        // The copy is made on a confirm alone, so a cancelled input leaves the earlier name for
        // edoLastName.
        std::memcpy(s->confirmed, s->name, sizeof s->confirmed);
        logf("edit: emblem name \"%s\"", s->confirmed);
    } else {
        logf("edit: name input cancelled");
    }
    return 1;
}

int edoSequenceStart(s32, const EdoSequence* sequence, EdoSequenceHook) {
    EdoState* s = live("edoSequenceStart");
    // A refused sequence leaves the earlier record untouched.
    if (!s || !sequence || !sequence->entries || sequence->count <= 0) return 0;
    s->sequenceFirst = sequence->entries[0].fileId;
    s->sequenceCount = sequence->count;
    logf("edit: sequence of %d files from 0x%x", int(sequence->count), unsigned(s->sequenceFirst));
    return 1;
}

const char* edoLastName() {
    EdoState* s = live("edoLastName");
    return s ? s->confirmed : "";
}

u32 edoSequenceFirstFile() {
    EdoState* s = live("edoSequenceFirstFile");
    return s ? s->sequenceFirst : 0;
}

namespace {

const StandInFn kEdoFns[] = {STI_FN(edoMain), STI_FN(edoNameStep), STI_FN(edoSequenceStart), STI_FN(edoLastName),
                             STI_FN(edoSequenceFirstFile)};
const StandInFn* fns() { return kEdoFns; }

}  // namespace

extern const StandIn kEdoStandIn{"edit", kEdoOverlay, kEdoArea, kEdoFns, std::size(kEdoFns), nullptr, 0,
                                 sizeof(EdoState), 0, nullptr};
