/*
 * Saves a copy of the pixels with full alpha, leaving the caller's frame untouched.
 */
#include "MenuShotPng.h"

#include "Vyn_Images.h"

void SaveMenuShotPNG(const std::string& FileName, int32_t Width, int32_t Height,
                     const std::vector<uint32_t>& Pixels) {
    std::vector<uint32_t> opaque = Pixels;
    // Sets only the top byte: 0x00123456 becomes 0xFF123456.
    for (uint32_t& p : opaque) p |= 0xFF000000u;
    SavePNG(FileName, TVynBitmap{Width, Height, opaque});
}
