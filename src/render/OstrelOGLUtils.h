#pragma once
// Fixed render state, the bitmap font of the debug texts and small vertex emitters.
#include <cstdint>
#include <string>

#include "Vyn_Points.h"

constexpr uint32_t BITMAP_FONT_BASE = 20000;

// Black clear colour, blending by source alpha, smooth shading, nicest perspective, 2D texturing.
void SetRenderDefaults();
// Builds the display lists BITMAP_FONT_BASE .. + 127 of the characters 0..127 from the built-in
// glyphs, Height pixels per line.
void BuildBitmapFont(int32_t Height);
// Draws the text at the current raster position.
void PrintBitmapText(const std::string& Text);
void SetUniformScale(float Factor);
// The caller opens and closes the primitive.
void EmitQuad(TVynPointF A, TVynPointF B, TVynPointF C, TVynPointF D);
void EmitRect(float X1, float Y1, float X2, float Y2);
