// Fading a text texture by an amount (0 none).
#pragma once

struct TextTexture;

void ttxFade(TextTexture* t, int amount);
