#pragma once
// The immediate-mode drawing primitives every control paints itself with, in screen pixels of
// the 2D projection (origin top left, Y down). They expect blending by source alpha, 2D
// texturing with modulation, and leave exactly that state behind.
#include <cstdint>
#include <string>
#include <vector>

#include "Vyn_InputTypes.h"
#include "Vyn_Kinds.h"
#include "Vyn_ResourceFont.h"

struct TSpriteTexEntry;

enum TTextAlignment : uint8_t {
    ta_Left,
    ta_Center,
    ta_Right
};

enum TButtonDrawStateKind : uint8_t {
    bds_Highlight,
    bds_Down,
    bds_Disabled
};
using TButtonDrawState = TVynSet<TButtonDrawStateKind>;

enum TButtonBackground : uint8_t {
    bb_Menu,
    bb_Game
};

// A power-of-two texture of which U x V (right and bottom texture coordinates) is used.
struct TTexture {
    uint32_t Tex = 0;
    float U = 1, V = 1;
};

class TRenderUI {
public:
    static void SetClipX(int32_t X1, int32_t X2);
    static void SetClipY(int32_t Y1, int32_t Y2);
    static void ReleaseClip();
    static void Draw3DButton(int32_t PosX, int32_t PosY, int32_t SizeX, int32_t SizeY, TRXType RX,
                             uint16_t ID, uint32_t FlagColour, TButtonDrawState State,
                             TButtonBackground Style);
    static void DrawFlatButton(int32_t PosX, int32_t PosY, int32_t SizeX, int32_t SizeY, TRXType RX,
                               uint16_t ID, uint32_t TexColour, int32_t TexOffsetX, int32_t TexOffsetY,
                               int32_t CapOffsetY, const std::string& Caption, TButtonDrawState State);
    static void DrawBevel(int32_t PosX, int32_t PosY, int32_t SizeX, int32_t SizeY, bool HalfBright,
                          float BackAlpha);
    static void DrawPercentBar(int32_t PosX, int32_t PosY, int32_t SizeX, int32_t SizeY, float Seek,
                               float Position);
    static void DrawPicture(int32_t PosX, int32_t PosY, TRXType RX, uint16_t ID, uint32_t Colour,
                            bool Enabled, float Lightness);
    static void DrawPictureStretched(int32_t PosX, int32_t PosY, int32_t SizeX, int32_t SizeY, TRXType RX,
                                     uint16_t ID, bool Enabled, float Lightness);
    static void DrawPlot(int32_t PosX, int32_t PosY, int32_t SizeX, int32_t SizeY,
                         const std::vector<uint32_t>& Values, uint32_t MaxValue, uint32_t Colour,
                         uint8_t LineWidth);
    static void DrawRect(int32_t PosX, int32_t PosY, int32_t SizeX, int32_t SizeY, int32_t LineWidth,
                         uint32_t Colour);
    static void DrawLayer(int32_t PosX, int32_t PosY, int32_t SizeX, int32_t SizeY, uint32_t Colour,
                          uint32_t Outline);
    static void WriteText(int32_t X, int32_t Y, int32_t MaxWidth, std::string Text, TVynFont Font,
                          TTextAlignment Align, uint32_t Colour, bool IgnoreMarkup = false,
                          bool ShowMarkup = false);
    static void DrawTexture(int32_t PosX, int32_t PosY, int32_t SizeX, int32_t SizeY, const TTexture& Texture,
                            uint32_t Colour);
    static void DrawCircle(int32_t PosX, int32_t PosY, int32_t Radius, uint32_t Colour);
};

// The one shared drawer; made by the first master control and freed by a master control.
extern TRenderUI* gRenderUI;

// The sprite texture record of a picture; an empty record (size 0, texture 0) when the sprites
// are not loaded or the set has no such picture, so a control never paints garbage.
const TSpriteTexEntry& UISprite(TRXType RX, uint16_t ID);
// The font of a kind; an empty font when the fonts are not loaded.
const TVynFontData& UIFont(TVynFont Font);
// The font service for measuring and wrapping; nullptr when the fonts are not loaded.
const TResourceFont* UIFonts();
