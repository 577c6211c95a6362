#include "overlays/select1/select1_tables.h"

namespace {
// Neighbouring clubs of the sample data; the sample match's pair is none.
constexpr S1oDerbyPair kDerbies[] = {
    {1, 2, 3},     // the two national sides
    {70, 71, 2},   // Millbrook and Saltmarsh
    {72, 73, 1},
    {-1, -1, 0},
};
// Kinds 11-14 stand for the panel sets that unlock later.
constexpr u8 kPanelKinds[kS1oPanelKinds] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14};
}  // namespace

const S1oDerbyPair* s1oDerbyPairTable() { return kDerbies; }
const u8* s1oPanelKindTable() { return kPanelKinds; }
