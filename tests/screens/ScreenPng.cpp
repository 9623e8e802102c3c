/*
 * Sets the top byte of every pixel in a copy, leaving the caller's frame unchanged.
 */
#include "ScreenPng.h"

#include "Vyn_Images.h"

void SaveScreenPNG(const std::string& FileName, int32_t Width, int32_t Height, const std::vector<uint32_t>& Pixels) {
    std::vector<uint32_t> opaque(Pixels);
    for (uint32_t& c : opaque) c |= 0xFF000000u;
    SavePNG(FileName, TVynBitmap{Width, Height, opaque});
}
