#pragma once
// Picture files of the sprite replacements and the debug exports: PNG through libpng and a small
// writer of 24-bit BMP files. Pixels are $AABBGGRR (bytes R, G, B, A) row by row from the top.
#include <cstdint>
#include <string>
#include <vector>

struct TVynBitmap {
    int32_t Width = 0, Height = 0;
    std::vector<uint32_t> Pixels;
};

// Pictures larger than this on either side are refused before their pixels are read.
constexpr int32_t IMAGE_MAX_SIDE = 8192;

// Reads any PNG kind as RGBA: palette and grey images are expanded, a tRNS chunk (transparent
// palette entries or one transparent colour) becomes alpha, images without alpha are opaque.
// False with a reason in Error when the file is missing, damaged or wider or higher than MaxSide
// (checked before the pixels are read).
bool LoadPNG(const std::string& FileName, TVynBitmap& Image, std::string& Error,
             int32_t MaxSide = IMAGE_MAX_SIDE);
// Writes an RGBA PNG atomically. Raises EGameError on failure.
void SavePNG(const std::string& FileName, const TVynBitmap& Image);
// Writes a 24-bit BMP (alpha dropped) atomically. Raises EGameError on failure.
void SaveBMP(const std::string& FileName, const TVynBitmap& Image);
