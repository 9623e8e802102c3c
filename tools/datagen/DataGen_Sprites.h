#pragma once
// Writer of the .rxx sprite archives and the procedural sprites of the demo pack.
#include <cstdint>
#include <string>
#include <vector>

struct TGenSprite {
    bool Present = true;
    uint16_t Width = 0, Height = 0;
    int32_t PivotX = 0, PivotY = 0;
    std::vector<uint32_t> RGBA; // $AABBGGRR, row by row from the top
    bool HasMask = false;
    std::vector<uint8_t> Mask;
};

// A sprite of one colour; with MaskValue not 0 the whole sprite is team-coloured that strongly.
TGenSprite SolidSprite(uint16_t W, uint16_t H, uint32_t Color, uint8_t MaskValue = 0);

// The archive contents before compression; Sprites[0] becomes the first entry.
std::vector<uint8_t> RXXPayload(const std::vector<TGenSprite>& Sprites);
// One zlib stream (RFC 1950) of the bytes.
std::vector<uint8_t> ZlibCompress(const std::vector<uint8_t>& Raw);
std::vector<uint8_t> RXXBytes(const std::vector<TGenSprite>& Sprites);
void SaveRXX(const std::string& Path, const std::vector<TGenSprite>& Sprites);

// Writes the seven demo archives and GUI_a.rxx under Dir + "data/sprites/". The house, unit and
// map-element tables already written under Dir decide which sprite numbers are drawn.
std::vector<std::string> WriteDemoSprites(const std::string& Dir);
