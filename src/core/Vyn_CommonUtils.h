#pragma once
// Small game helpers shared by several subsystems: formations, spirals, mouse directions,
// map paths, ping colours, colour conversions, time texts and text splitting.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "Vyn_Points.h"

// The tile of a group member; InBounds tells whether it lay inside the map before clamping.
TVynPoint PositionInFormation(int32_t X, int32_t Y, TVynDirection Dir, int32_t UnitIndex, int32_t UnitsPerRow,
                              int32_t MapX, int32_t MapY, bool& InBounds);
// Index steps along the square rings around P, clockwise from the top centre; may leave the map.
TVynPointI SpiralPointByIndex(TVynPoint P, uint8_t Index);
// Direction 1..8 picked by a screen offset (selector centre minus cursor), 0 within 15 pixels.
TVynDirection CursorDirection(int32_t DX, int32_t DY);
// ExeDir + "Maps/" (or "MapsMP/") + Name + "/" + Name + "." + Extension. Raises EGameError
// when the name or the extension is not a safe name.
std::string MapFilePath(const std::string& Name, const std::string& Extension, bool Multiplayer);
uint32_t PingColor(uint16_t Ping);
void RGBToHSL(uint8_t R, uint8_t G, uint8_t B, float& H, float& S, float& L);
void HSLToRGB(float H, float S, float L, uint8_t& R, uint8_t& G, uint8_t& B);
uint32_t LightenColor(uint32_t Color);
// Hours of the span (at least two digits, not wrapped at 24), then ":nn:ss".
std::string FormatDuration(double Days);
void SplitIntoList(std::vector<std::string>& List, const std::string& Text, const std::string& Separator);
float OffsetLength(float X, float Y);
inline void SwapCardinal(uint32_t& A, uint32_t& B) {
    std::swap(A, B);
}
