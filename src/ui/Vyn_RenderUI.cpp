/*
 * Draws the interface's shapes, sprites and text with immediate-mode OpenGL calls. Sprites and
 * fonts are looked up first, with an empty default where none is loaded, and the quads or lines
 * are then emitted in the current matrix. Compound pieces such as buttons translate to their
 * corner and call the simpler ones with local positions. The functions share the GL state: those
 * that bind a texture unbind it, and those that change blending return to StandardBlend, because
 * untextured fills depend on both. The current colour is not restored, so each shape sets its own.
 */
#include "Vyn_RenderUI.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "Vyn_Defaults.h"
#include "OstrelOGLUtils.h"
#include "Vyn_GL.h"
#include "Vyn_Math.h"
#include "Vyn_Resource.h"
#include "Vyn_ResourceSprites.h"

TRenderUI* gRenderUI = nullptr;

// Without resources, or with an ID past the end, this returns one shared default entry, so callers
// read the fields without a test.
const TSpriteTexEntry& UISprite(TRXType RX, uint16_t ID) {
    static const TSpriteTexEntry none;
    if (!gResource || !gResource->Sprites()) return none;
    const std::vector<TSpriteTexEntry>& tex = gResource->Sprites()->GetSpritePack(RX).SpriteTex();
    return ID < tex.size() ? tex[ID] : none;
}

const TResourceFont* UIFonts() {
    return gResource ? gResource->Fonts() : nullptr;
}

// The remainder wraps a font number beyond the table back into it. Without loaded fonts the shared
// default data is returned.
const TVynFontData& UIFont(TVynFont Font) {
    static const TVynFontData none;
    const TResourceFont* f = UIFonts();
    return f ? f->GetFontData(TVynFont(Font % FONT_COUNT)) : none;
}

static void Quad(float X1, float Y1, float X2, float Y2) {
    gGL->Begin(GL_QUADS);
    EmitRect(X1, Y1, X2, Y2);
    gGL->End();
}

// A vertex takes the texture coordinate that is current when it is emitted, so each TexCoord2f has
// to come before its Vertex2f.
static void TexQuad(float X1, float Y1, float X2, float Y2, float S1, float T1, float S2, float T2) {
    gGL->Begin(GL_QUADS);
    gGL->TexCoord2f(S1, T1);
    gGL->Vertex2f(X1, Y1);
    gGL->TexCoord2f(S2, T1);
    gGL->Vertex2f(X2, Y1);
    gGL->TexCoord2f(S2, T2);
    gGL->Vertex2f(X2, Y2);
    gGL->TexCoord2f(S1, T2);
    gGL->Vertex2f(X1, Y2);
    gGL->End();
}

// Callers pass coordinates ending in .5, so that the lines run through pixel centres and not along
// the border between two pixels.
static void LineLoop(float X1, float Y1, float X2, float Y2) {
    gGL->Begin(GL_LINE_LOOP);
    EmitRect(X1, Y1, X2, Y2);
    gGL->End();
}

static void StandardBlend() {
    gGL->BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
}

// A plane keeps the points where its equation is not negative: here x - X1 >= 0 and X2 - x >= 0,
// so 10 and 110 keep 10..110. OpenGL fixes a plane with the matrix current at this call, so the
// limits are in the caller's coordinates and later translations don't move them.
void TRenderUI::SetClipX(int32_t X1, int32_t X2) {
    gGL->Enable(GL_CLIP_PLANE0);
    gGL->Enable(GL_CLIP_PLANE1);
    const double p0[4] = {1, 0, 0, -double(X1)};
    const double p1[4] = {-1, 0, 0, double(X2)};
    gGL->ClipPlane(GL_CLIP_PLANE0, p0);
    gGL->ClipPlane(GL_CLIP_PLANE1, p1);
}

void TRenderUI::SetClipY(int32_t Y1, int32_t Y2) {
    gGL->Enable(GL_CLIP_PLANE2);
    gGL->Enable(GL_CLIP_PLANE3);
    const double p2[4] = {0, 1, 0, -double(Y1)};
    const double p3[4] = {0, -1, 0, double(Y2)};
    gGL->ClipPlane(GL_CLIP_PLANE2, p2);
    gGL->ClipPlane(GL_CLIP_PLANE3, p3);
}

// Turns off both pairs, whichever was set. WriteText ends with this call, so a clip set before
// drawing text has to be set again for what follows.
void TRenderUI::ReleaseClip() {
    gGL->Disable(GL_CLIP_PLANE0);
    gGL->Disable(GL_CLIP_PLANE1);
    gGL->Disable(GL_CLIP_PLANE2);
    gGL->Disable(GL_CLIP_PLANE3);
}

void TRenderUI::DrawBevel(int32_t PosX, int32_t PosY, int32_t SizeX, int32_t SizeY, bool HalfBright,
                          float BackAlpha) {
    if (SizeX < 0 || SizeY < 0) return;
    gGL->PushMatrix();
    gGL->Translatef(float(PosX), float(PosY), 0);
    gGL->Color4f(0, 0, 0, BackAlpha);
    // The fill stays one pixel inside, leaving the border to the two line strips below.
    Quad(1, 1, float(SizeX - 1), float(SizeY - 1));
    // Multiplies what lies below by 1 + c: the bright right and bottom edges.
    gGL->BlendFunc(GL_DST_COLOR, GL_ONE);
    // Full brightness gives c = 1 and doubles what lies below; half gives 0.5, a factor of 1.5.
    const float c = 1 - (HalfBright ? 1 : 0) / 2.0f;
    gGL->Color4f(c, c, c, 1);
    gGL->Begin(GL_LINE_STRIP);
    gGL->Vertex2f(SizeX - 0.5f, 0.5f);
    gGL->Vertex2f(SizeX - 0.5f, SizeY - 0.5f);
    gGL->Vertex2f(0.5f, SizeY - 0.5f);
    gGL->End();
    // The dark left and top edges need ordinary alpha blending again; under the multiplying mode
    // black would change nothing.
    StandardBlend();
    gGL->Color4f(0, 0, 0, 0.75f - (HalfBright ? 1 : 0) / 6.0f);
    gGL->Begin(GL_LINE_STRIP);
    gGL->Vertex2f(0.5f, SizeY - 0.5f);
    gGL->Vertex2f(0.5f, 0.5f);
    gGL->Vertex2f(SizeX - 0.5f, 0.5f);
    gGL->End();
    gGL->PopMatrix();
}

static constexpr float BUTTON_FACE_SHADE = 0.85f;

// Builds the button in layers: patterned face, four bevel edges, centred picture, then the
// highlight and disabled veils over everything. Being pressed shifts the pattern and picture by a
// pixel and swaps light and dark edges.
void TRenderUI::Draw3DButton(int32_t PosX, int32_t PosY, int32_t SizeX, int32_t SizeY, TRXType RX,
                             uint16_t ID, uint32_t FlagColour, TButtonDrawState State,
                             TButtonBackground Style) {
    const TSpriteTexEntry& bg = Style == bb_Menu ? UISprite(rx_GUIMain, 9) : UISprite(rx_GUI, 402);
    const int32_t dn = State.Contains(bds_Down) ? 1 : 0;
    const float s1 = bg.Tex.u1, t1 = bg.Tex.v1, s2 = bg.Tex.u2, t2 = bg.Tex.v2;
    const int32_t pw = bg.PxWidth, ph = bg.PxHeight;
    // The pattern is fixed to the screen at half scale and shifts by a pixel when pressed.
    float S1 = 0, S2 = 0, T1 = 0, T2 = 0;
    // A missing background sprite has no size, and the divisions below need one.
    if (pw * ph != 0) {
        S1 = s1 + (s2 - s1) * (PosX - dn) / 2.0f / pw;
        S2 = s1 + (s2 - s1) * (PosX + SizeX - dn) / 2.0f / pw;
        T1 = t1 + (t2 - t1) * (PosY - dn) / 2.0f / ph;
        T2 = t1 + (t2 - t1) * (PosY + SizeY - dn) / 2.0f / ph;
        // Steps back half a picture for each whole picture width before the button's middle, which
        // brings the coordinates into the sprite. With pw 200, a button of 100 at 250 spans
        // 0.625..0.875 of the picture; its middle is 300, so kx is 1 and the span becomes
        // 0.125..0.375.
        const int32_t kx = (PosX + SizeX / 2) / pw, ky = (PosY + SizeY / 2) / ph;
        S1 -= (s2 - s1) * kx / 2.0f;
        S2 -= (s2 - s1) * kx / 2.0f;
        T1 -= (t2 - t1) * ky / 2.0f;
        T2 -= (t2 - t1) * ky / 2.0f;
        // A button near such a step can still reach outside: at 160 in the same case it starts at
        // 0.4 - 0.5 = -0.1, which is held at the sprite's edge so that nothing beyond it in the
        // texture shows.
        S1 = std::clamp(S1, s1, s2);
        S2 = std::clamp(S2, s1, s2);
        T1 = std::clamp(T1, t1, t2);
        T2 = std::clamp(T2, t1, t2);
    }
    gGL->PushMatrix();
    gGL->Translatef(float(PosX), float(PosY), 0);
    // The face is drawn a little darker than its picture, so that white captions stand out.
    gGL->Color4f(BUTTON_FACE_SHADE, BUTTON_FACE_SHADE, BUTTON_FACE_SHADE, 1);
    gGL->BindTexture(uint32_t(bg.Tex.ID));
    TexQuad(0, 0, float(SizeX), float(SizeY), S1, T1, S2, T2);
    gGL->Color4f(1, 1, 1, 1);
    gGL->BindTexture(0);

    // Edges are 3 pixels thick when the smaller side is over 25 pixels, otherwise 2.
    const float e = std::min(SizeX, SizeY) > 25 ? 3.0f : 2.0f;
    if (SizeX != 0 && SizeY != 0) {
        gGL->PushMatrix();
        gGL->Scalef(float(SizeX), float(SizeY), 1);
        // The matrix now maps the button to a unit square, so the edge thickness becomes a
        // fraction of each side: 3 pixels of 100 is 0.03.
        const float a = e / SizeX, b = e / SizeY;
        // Raised, the top and left edges are white and the others black; pressed, the two swap and
        // the button looks sunken.
        const float l = float(1 - dn), d = float(dn);
        gGL->Begin(GL_QUADS);
        gGL->Color4f(l, l, l, 0.7f);
        gGL->Vertex2f(0, 0);
        gGL->Vertex2f(1, 0);
        gGL->Vertex2f(1 - a, b);
        gGL->Vertex2f(a, b);
        gGL->Color4f(l, l, l, 0.6f);
        gGL->Vertex2f(0, 0);
        gGL->Vertex2f(a, b);
        gGL->Vertex2f(a, 1 - b);
        gGL->Vertex2f(0, 1);
        gGL->Color4f(d, d, d, 0.5f);
        gGL->Vertex2f(1, 0);
        gGL->Vertex2f(1, 1);
        gGL->Vertex2f(1 - a, 1 - b);
        gGL->Vertex2f(1 - a, b);
        gGL->Color4f(d, d, d, 0.4f);
        gGL->Vertex2f(0, 1);
        gGL->Vertex2f(a, 1 - b);
        gGL->Vertex2f(1 - a, 1 - b);
        gGL->Vertex2f(1, 1);
        gGL->End();
        gGL->PopMatrix();
    }
    if (ID != 0) {
        const TSpriteTexEntry& pic = UISprite(RX, ID);
        gGL->Color4f(1, 1, 1, 1);
        // The matrix is already at the button's corner, so the position is local. DrawPicture
        // leaves no texture bound, which the veils below need.
        DrawPicture((SizeX - pic.PxWidth) / 2 + dn, (SizeY - pic.PxHeight) / 2 + dn, RX, ID, FlagColour, true,
                    0);
    }
    if (State.Contains(bds_Highlight)) {
        gGL->Color4f(1, 1, 1, 0.15f);
        Quad(0, 0, float(SizeX), float(SizeY));
    }
    if (State.Contains(bds_Disabled)) {
        gGL->Color4f(0, 0, 0, 0.5f);
        Quad(0, 0, float(SizeX), float(SizeY));
    }
    gGL->PopMatrix();
}

void TRenderUI::DrawFlatButton(int32_t PosX, int32_t PosY, int32_t SizeX, int32_t SizeY, TRXType RX,
                               uint16_t ID, uint32_t TexColour, int32_t TexOffsetX, int32_t TexOffsetY,
                               int32_t CapOffsetY, const std::string& Caption, TButtonDrawState State) {
    DrawBevel(PosX, PosY, SizeX, SizeY, false, 0.5f);
    gGL->PushMatrix();
    gGL->Translatef(float(PosX), float(PosY), 0);
    if (ID != 0) {
        const TSpriteTexEntry& pic = UISprite(RX, ID);
        // A caption under the picture moves it up by 6 pixels to make room.
        const int32_t oy = TexOffsetY - (Caption.empty() ? 0 : 6);
        DrawPicture((SizeX - pic.PxWidth) / 2 + TexOffsetX, (SizeY - pic.PxHeight) / 2 + oy, RX, ID,
                    TexColour, true, 0);
    }
    // The width passed on clips a long caption to the button, centred on its middle.
    WriteText(SizeX / 2, SizeY / 2 + 4 + CapOffsetY, SizeX, Caption, fnt_Game, ta_Center,
              State.Contains(bds_Disabled) ? 0xFF808080u : 0xFFE0E0E0u, false, false);
    if (State.Contains(bds_Highlight)) {
        gGL->Color4f(1, 1, 1, 0.25f);
        Quad(0, 0, float(SizeX - 1), float(SizeY - 1));
    }
    if (State.Contains(bds_Down)) {
        gGL->Color4f(1, 1, 1, 1);
        LineLoop(0.5f, 0.5f, SizeX - 0.5f, SizeY - 0.5f);
    }
    gGL->PopMatrix();
}

// Fills the bar to Position, a fraction from 0 to 1, and then paints the part up to Seek in a
// second colour. What stays green is the amount by which Position exceeds Seek.
void TRenderUI::DrawPercentBar(int32_t PosX, int32_t PosY, int32_t SizeX, int32_t SizeY, float Seek,
                               float Position) {
    gGL->PushMatrix();
    gGL->Translatef(float(PosX), float(PosY), 0);
    DrawBevel(0, 0, SizeX, SizeY, false, 0.5f);
    // The extra 2 makes up for the border: at a width of 102 and half full, p is 52 and the fill
    // runs from 1 to 51, 50 of the 100 inner pixels. At 0 it has no width.
    const int32_t p = Round(double(SizeX - 2) * Position) + 2;
    gGL->Color4ub(38, 170, 0, 255);
    Quad(1, 1, float(p - 1), float(SizeY - 1));
    if (Seek > 0) {
        const int32_t s = Round(double(SizeX - 2) * std::min(Position, Seek)) + 2;
        gGL->Color4ub(0, 170, 187, 255);
        Quad(1, 1, float(s - 1), float(SizeY - 1));
        // Marks the target with a one pixel line; at a Seek of 1 it would fall on the right
        // border, so it is left out.
        if (Seek < 1) DrawRect(Round(double(SizeX - 2) * Seek) + 1, 1, 1, SizeY - 2, 1, 0xFFFFFFFFu);
    }
    gGL->Color4f(0, 0, 0, 0.5f);
    // One strip goes along the left and top edges and back one pixel further in, giving a shadow
    // two pixels thick.
    gGL->Begin(GL_LINE_STRIP);
    gGL->Vertex2f(1.5f, SizeY - 1.5f);
    gGL->Vertex2f(1.5f, 1.5f);
    gGL->Vertex2f(SizeX - 1.5f, 1.5f);
    gGL->Vertex2f(SizeX - 1.5f, 2.5f);
    gGL->Vertex2f(2.5f, 2.5f);
    gGL->Vertex2f(2.5f, SizeY - 1.5f);
    gGL->End();
    gGL->PopMatrix();
}

// Draws the sprite at its own size, then its Alt layer, if it has one, tinted with Colour. ID 0
// means no picture.
void TRenderUI::DrawPicture(int32_t PosX, int32_t PosY, TRXType RX, uint16_t ID, uint32_t Colour,
                            bool Enabled, float Lightness) {
    if (ID == 0) return;
    const TSpriteTexEntry& sp = UISprite(RX, ID);
    const float pw = sp.PxWidth, ph = sp.PxHeight;
    gGL->PushMatrix();
    gGL->Translatef(float(PosX), float(PosY), 0);
    gGL->BindTexture(uint32_t(sp.Tex.ID));
    if (Enabled)
        gGL->Color4f(1, 1, 1, 1);
    else
        gGL->Color4f(0.33f, 0.33f, 0.33f, 1);
    TexQuad(0, 0, pw, ph, sp.Tex.u1, sp.Tex.v1, sp.Tex.u2, sp.Tex.v2);
    if (sp.Alt.ID != 0) {
        gGL->BindTexture(uint32_t(sp.Alt.ID));
        const uint8_t r = uint8_t(Colour), g = uint8_t(Colour >> 8), b = uint8_t(Colour >> 16);
        if (Enabled)
            gGL->Color4ub(r, g, b, 255);
        else
            gGL->Color4f(r / 768.0f, g / 768.0f, b / 768.0f, 1);
        TexQuad(0, 0, pw, ph, sp.Alt.u1, sp.Alt.v1, sp.Alt.u2, sp.Alt.v2);
    }
    // A positive Lightness adds the picture to itself once more, scaled by that amount, so 1
    // doubles the brightness of opaque pixels.
    if (Lightness != 0) {
        gGL->BindTexture(uint32_t(sp.Tex.ID));
        gGL->BlendFunc(GL_SRC_ALPHA, Lightness > 0 ? GL_ONE : GL_ZERO);
        gGL->Color4f(Lightness, Lightness, Lightness, 1);
        TexQuad(0, 0, pw, ph, sp.Tex.u1, sp.Tex.v1, sp.Tex.u2, sp.Tex.v2);
        StandardBlend();
    }
    gGL->PopMatrix();
    gGL->BindTexture(0);
}

// Scales the sprite to the given size. Unlike DrawPicture it draws the base layer only, so nothing
// is tinted.
void TRenderUI::DrawPictureStretched(int32_t PosX, int32_t PosY, int32_t SizeX, int32_t SizeY, TRXType RX,
                                     uint16_t ID, bool Enabled, float Lightness) {
    if (ID == 0) {
        gGL->BindTexture(0);
        return;
    }
    const TSpriteTexEntry& sp = UISprite(RX, ID);
    gGL->BindTexture(uint32_t(sp.Tex.ID));
    gGL->PushMatrix();
    gGL->Translatef(float(PosX), float(PosY), 0);
    if (Enabled)
        gGL->Color4f(1, 1, 1, 1);
    else
        gGL->Color4f(0.33f, 0.33f, 0.33f, 1);
    TexQuad(0, 0, float(SizeX), float(SizeY), sp.Tex.u1, sp.Tex.v1, sp.Tex.u2, sp.Tex.v2);
    if (Lightness != 0) {
        if (Lightness > 0)
            gGL->BlendFunc(GL_SRC_ALPHA, GL_ONE);
        else
            gGL->BlendFunc(GL_ZERO, GL_ONE_MINUS_SRC_ALPHA);
        // The amount is carried in alpha: where the picture is opaque, 0.25 adds a quarter of it,
        // and -0.25 leaves three quarters of what was drawn.
        gGL->Color4f(1, 1, 1, std::fabs(Lightness));
        TexQuad(0, 0, float(SizeX), float(SizeY), sp.Tex.u1, sp.Tex.v1, sp.Tex.u2, sp.Tex.v2);
        StandardBlend();
    }
    gGL->PopMatrix();
    gGL->BindTexture(0);
}

void TRenderUI::DrawPlot(int32_t PosX, int32_t PosY, int32_t SizeX, int32_t SizeY,
                         const std::vector<uint32_t>& Values, uint32_t MaxValue, uint32_t Colour,
                         uint8_t LineWidth) {
    // No samples draw nothing; one sample is a point at the left edge; a maximum of 0 (every
    // sample 0) lays the line on the bottom.
    if (Values.empty()) return;
    // Saves the line width and point size, so the values set below don't reach later drawing.
    gGL->PushAttrib(GL_LINE_BIT | GL_POINT_BIT);
    gGL->PushMatrix();
    gGL->Translatef(float(PosX), float(PosY), 0);
    gGL->LineWidth(LineWidth);
    gGL->ColorABGR(Colour);
    const size_t high = Values.size() - 1;
    auto y = [&](uint32_t V) {
        // Screen y grows downwards, so values are turned over: with SizeY 100 and MaxValue 110, a
        // value of 55 lies at 50 and 110 at 0. A value above MaxValue would leave the box.
        return MaxValue == 0 ? float(SizeY) : float(SizeY - double(V) / MaxValue * SizeY);
    };
    if (high == 0) {
        gGL->PointSize(LineWidth);
        gGL->Begin(GL_POINTS);
        gGL->Vertex2f(0, y(Values[0]));
        gGL->End();
    } else {
        gGL->Begin(GL_LINE_STRIP);
        // Dividing by the last index puts the final sample on the right edge: five samples over
        // 200 pixels fall at 0, 50, 100, 150 and 200.
        for (size_t i = 0; i <= high; i++) gGL->Vertex2f(float(double(i) / high * SizeX), y(Values[i]));
        gGL->End();
    }
    gGL->PopMatrix();
    gGL->PopAttrib();
}

void TRenderUI::DrawRect(int32_t PosX, int32_t PosY, int32_t SizeX, int32_t SizeY, int32_t LineWidth,
                         uint32_t Colour) {
    if (LineWidth == 0) return;
    gGL->PushAttrib(GL_LINE_BIT);
    gGL->LineWidth(float(LineWidth));
    gGL->ColorABGR(Colour);
    // The half pixels keep the outline within the size: 20 pixels from 10 run from 10.5 to 29.5.
    LineLoop(PosX + 0.5f, PosY + 0.5f, PosX + SizeX - 0.5f, PosY + SizeY - 0.5f);
    gGL->PopAttrib();
}

// Fill and outline are each left out when their colour is 0. The fill ends one pixel before the
// right and bottom edges, where the outline runs.
void TRenderUI::DrawLayer(int32_t PosX, int32_t PosY, int32_t SizeX, int32_t SizeY, uint32_t Colour,
                          uint32_t Outline) {
    gGL->PushAttrib(GL_LINE_BIT);
    if (Colour != 0) {
        gGL->ColorABGR(Colour);
        Quad(float(PosX), float(PosY), float(PosX + SizeX - 1), float(PosY + SizeY - 1));
    }
    if (Outline != 0) {
        gGL->LineWidth(1);
        gGL->ColorABGR(Outline);
        LineLoop(PosX + 0.5f, PosY + 0.5f, PosX + SizeX - 0.5f, PosY + SizeY - 0.5f);
    }
    gGL->PopAttrib();
}

void TRenderUI::DrawTexture(int32_t PosX, int32_t PosY, int32_t SizeX, int32_t SizeY, const TTexture& Texture,
                            uint32_t Colour) {
    gGL->BindTexture(Texture.Tex);
    gGL->ColorABGR(Colour);
    // Only the part of the texture from 0, 0 to U, V is shown, so an image may take up less than
    // its whole texture.
    TexQuad(float(PosX), float(PosY), float(PosX + SizeX), float(PosY + SizeY), 0, 0, Texture.U, Texture.V);
    gGL->BindTexture(0);
}

void TRenderUI::DrawCircle(int32_t PosX, int32_t PosY, int32_t Radius, uint32_t Colour) {
    if (Radius == 0) return;
    gGL->ColorABGR(Colour);
    gGL->Begin(GL_POLYGON);
    // Sixteen corners at steps of an eighth of pi make one full turn, filled as a polygon.
    for (int32_t i = 0; i < 16; i++) {
        const float a = float(i) / 8 * float(M_PI);
        gGL->Vertex2f(PosX + Radius * std::sin(a), PosY + Radius * std::cos(a));
    }
    gGL->End();
}

namespace {
// A colour switch noted by WriteText's markup pass and applied just before the letter at Pos is
// emitted.
struct TColourChange {
    int32_t Pos;     // 1-based position in the text as drawn
    uint32_t Colour; // 0: back to the base colour
};

// The digits are read as one number whose lowest byte is red, so "$0000FF" is red. Out is left
// alone when the text doesn't match.
bool ReadHexTag(const std::string& S, uint32_t& Out) {
    // "$" and six hexadecimal digits.
    if (S.size() != 7 || S[0] != '$') return false;
    uint32_t v = 0;
    for (size_t i = 1; i < 7; i++) {
        const char c = S[i];
        int d;
        if (c >= '0' && c <= '9')
            d = c - '0';
        else if (c >= 'a' && c <= 'f')
            d = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            d = c - 'A' + 10;
        else
            return false;
        v = v * 16 + uint32_t(d);
    }
    Out = v;
    return true;
}
} // namespace

// Works in three passes: strip the markup and note the colour changes, measure each line, then
// emit the letters. "|" starts a new line. A MaxWidth of 0 means no clipping, and a Colour of 0
// draws nothing.
void TRenderUI::WriteText(int32_t X, int32_t Y, int32_t MaxWidth, std::string Text, TVynFont Font,
                          TTextAlignment Align, uint32_t Colour, bool IgnoreMarkup, bool ShowMarkup) {
    if (Text.empty() || Colour == 0) return;
    // The clip is set before the text's own translation, so X still means the caller's position
    // here.
    if (MaxWidth != 0) switch (Align) {
        case ta_Left:
            SetClipX(X, X + MaxWidth);
            break;
        case ta_Center:
            SetClipX(X - MaxWidth / 2, X + MaxWidth / 2);
            break;
        case ta_Right:
            SetClipX(X - MaxWidth, X + MaxWidth);
            break;
        }

    std::vector<TColourChange> changes;
    if (!IgnoreMarkup) {
        // I is 1-based; the search resumes one character after the last "[" found.
        size_t I = 0;
        do {
            const size_t p = Text.find('[', I);
            I = p == std::string::npos ? 0 : p + 1;
            if (I > 0 && Text.size() >= I + 1 && Text[I] == ']') {
                changes.push_back({int32_t(I), 0});
                if (!ShowMarkup) Text.erase(I - 1, 2);
            }
            uint32_t c;
            if (I > 0 && Text.size() >= I + 8 && Text[I] == '$' && Text[I + 7] == ']' &&
                ReadHexTag(Text.substr(I, 7), c)) {
                // With the tag kept in the text, the change waits until after its nine characters;
                // with the tag removed, the next letter has moved to its place.
                changes.push_back({int32_t(ShowMarkup ? I + 9 : I), c | 0xFF000000u});
                if (!ShowMarkup) Text.erase(I - 1, 9);
            }
        } while (I != 0);
    }

    const TVynFontData& fd = UIFont(Font);
    // One width per line, starting at 0, so an empty last line after a closing "|" still has an
    // entry.
    std::vector<int32_t> w(1 + size_t(std::count(Text.begin(), Text.end(), '|')), 0);
    {
        size_t line = 0;
        int32_t cur = 0;
        for (size_t i = 0; i < Text.size(); i++) {
            // The unsigned cast keeps bytes from 128 up from becoming negative indices.
            const uint8_t ch = uint8_t(Text[i]);
            if (ch == ' ')
                cur += fd.WordSpacing;
            else if (ch != '|')
                cur += fd.Letters[ch].Width + fd.CharSpacing;
            if (ch == '|' || i == Text.size() - 1) {
                // No spacing follows the last letter: widths 7 and 5 with a spacing of 1 add up to
                // 14 and give 13. An empty line stays at 0.
                w[line] = std::max(0, cur - fd.CharSpacing);
                line++;
                cur = 0;
            }
        }
    }
    const int32_t lineH = fd.BaseHeight + fd.LineSpacing;

    gGL->PushMatrix();
    switch (Align) {
    case ta_Left:
        gGL->Translatef(float(X), float(Y), 0);
        break;
    case ta_Center:
        // Only the first line is placed here; later ones are shifted relative to the line before.
        gGL->Translatef(float(X - w[0] / 2), float(Y), 0);
        break;
    case ta_Right:
        gGL->Translatef(float(X - w[0]), float(Y), 0);
        break;
    }
    gGL->BindTexture(fd.TexID);
    gGL->ColorABGR(Colour);
    gGL->Begin(GL_QUADS);
    float penX = 0;
    size_t line = 0;
    for (size_t i = 0; i < Text.size(); i++) {
        // Positions are 1-based, hence i + 1. Changing colour is allowed between Begin and End, so
        // the letters stay in one batch.
        for (const TColourChange& c : changes)
            if (c.Pos == int32_t(i + 1)) gGL->ColorABGR(c.Colour == 0 ? Colour : c.Colour);
        const uint8_t ch = uint8_t(Text[i]);
        if (ch == '|') {
            // OpenGL doesn't allow matrix changes between Begin and End, so the batch is closed
            // around the move.
            gGL->End();
            line++;
            // The shift makes up for the change of width: centred on 100, a line of 60 starts at
            // 70, and a following line of 40 moves right by 20 / 2 to start at 80.
            const int32_t d = w[line - 1] - w[line];
            if (Align == ta_Left)
                gGL->Translatef(0, float(lineH), 0);
            else if (Align == ta_Center)
                gGL->Translatef(float(d / 2), float(lineH), 0);
            else
                gGL->Translatef(float(d), float(lineH), 0);
            penX = 0;
            gGL->Begin(GL_QUADS);
        } else if (ch == ' ')
            penX += fd.WordSpacing;
        else {
            const TVynLetter& l = fd.Letters[ch];
            const float yo = l.YOffset;
            gGL->TexCoord2f(l.u1, l.v1);
            gGL->Vertex2f(penX, yo);
            gGL->TexCoord2f(l.u2, l.v1);
            gGL->Vertex2f(penX + l.Width, yo);
            gGL->TexCoord2f(l.u2, l.v2);
            gGL->Vertex2f(penX + l.Width, yo + l.Height);
            gGL->TexCoord2f(l.u1, l.v2);
            gGL->Vertex2f(penX, yo + l.Height);
            penX += l.Width + fd.CharSpacing;
        }
    }
    gGL->End();
    gGL->BindTexture(0);
    if (SW_SHOW_TEXT_BOUNDS) {
        const int32_t wMax = *std::max_element(w.begin(), w.end());
        gGL->Color4f(1, 0, 0, 0.5f);
        // The boxes use the caller's coordinates, so the line shifts are dropped first; the new
        // push keeps the PopMatrix below balanced.
        gGL->PopMatrix();
        gGL->PushMatrix();
        const int32_t left = Align == ta_Left ? X : Align == ta_Center ? X - w[0] / 2 : X - w[0];
        LineLoop(left + 0.5f, Y + 0.5f, left + wMax - 0.5f, Y + lineH * int32_t(w.size()) - 0.5f);
        LineLoop(left + 0.5f, Y + 0.5f, left + w[0] - 0.5f, Y + lineH - 0.5f);
    }
    gGL->PopMatrix();
    ReleaseClip();
}
