// The commentary's gate that the match start leaves shut without a function
// (training, the user-music match, a mode whose data still starts): the
// engine opens it as its play begins.
#pragma once

void gmoCommentaryGateAtPlay();
