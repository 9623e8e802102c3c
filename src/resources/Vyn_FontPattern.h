#pragma once
// A small built-in type: the data generator draws the demo fonts from it, and the loading window
// writes with it before any game font is loaded.
#include <cstdint>

// Columns of the 5 x 7 glyphs of ASCII 32..126, bit 0 at the top.
extern const uint8_t Font5x7[95][5];
