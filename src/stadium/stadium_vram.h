// The stadium scene's work buffers in VRAM.
#pragma once

// Copies the three VRAM work buffers back from their saved copies after the
// volatile memory returns; safe before the scene exists.
void stsRestoreVramBuffers();
