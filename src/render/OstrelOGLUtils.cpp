#include "OstrelOGLUtils.h"

#include <cctype>
#include <vector>

#include "Vyn_GL.h"

void SetRenderDefaults() {
    gGL->ClearColor(0, 0, 0, 0);
    gGL->ClearStencil(0);
    gGL->ShadeModel(GL_SMOOTH);
    gGL->PolygonMode(GL_FRONT, GL_FILL);
    gGL->Enable(GL_NORMALIZE);
    gGL->Enable(GL_BLEND);
    gGL->BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    gGL->Hint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
    gGL->Enable(GL_COLOR_MATERIAL);
    gGL->Enable(GL_TEXTURE_2D);
}

// 3 x 5 glyphs, one row per value from the top, bit 4 the left column; drawn at twice the size.
static const char* const GlyphChars = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-.:/+,()=_!?%#'\"<>*[]$";
static const uint8_t GlyphRows[][5] = {
    {7, 5, 5, 5, 7}, {2, 6, 2, 2, 7}, {7, 1, 7, 4, 7}, {7, 1, 3, 1, 7}, {5, 5, 7, 1, 1}, {7, 4, 7, 1, 7},
    {7, 4, 7, 5, 7}, {7, 1, 1, 1, 1}, {7, 5, 7, 5, 7}, {7, 5, 7, 1, 7}, {2, 5, 7, 5, 5}, {6, 5, 6, 5, 6},
    {3, 4, 4, 4, 3}, {6, 5, 5, 5, 6}, {7, 4, 6, 4, 7}, {7, 4, 6, 4, 4}, {3, 4, 5, 5, 3}, {5, 5, 7, 5, 5},
    {7, 2, 2, 2, 7}, {1, 1, 1, 5, 2}, {5, 5, 6, 5, 5}, {4, 4, 4, 4, 7}, {5, 7, 7, 5, 5}, {6, 5, 5, 5, 5},
    {2, 5, 5, 5, 2}, {6, 5, 6, 4, 4}, {2, 5, 5, 6, 3}, {6, 5, 6, 5, 5}, {3, 4, 2, 1, 6}, {7, 2, 2, 2, 2},
    {5, 5, 5, 5, 7}, {5, 5, 5, 5, 2}, {5, 5, 7, 7, 5}, {5, 5, 2, 5, 5}, {5, 5, 2, 2, 2}, {7, 1, 2, 4, 7},
    {0, 0, 7, 0, 0}, {0, 0, 0, 0, 2}, {0, 2, 0, 2, 0}, {1, 1, 2, 4, 4}, {0, 2, 7, 2, 0}, {0, 0, 0, 2, 4},
    {1, 2, 2, 2, 1}, {4, 2, 2, 2, 4}, {0, 7, 0, 7, 0}, {0, 0, 0, 0, 7}, {2, 2, 2, 0, 2}, {6, 1, 2, 0, 2},
    {5, 1, 2, 4, 5}, {5, 7, 5, 7, 5}, {2, 2, 0, 0, 0}, {5, 5, 0, 0, 0}, {1, 2, 4, 2, 1}, {4, 2, 1, 2, 4},
    {0, 5, 2, 5, 0}, {3, 2, 2, 2, 3}, {6, 2, 2, 2, 6}, {3, 6, 2, 3, 6}};

// The glyph of a character as Height rows of 8 pixels, bottom row first (as glBitmap reads them).
static std::vector<uint8_t> GlyphBitmap(char C, int32_t Height) {
    std::vector<uint8_t> rows(size_t(Height), 0);
    const char u = char(std::toupper(static_cast<unsigned char>(C)));
    int32_t g = -1;
    for (int32_t i = 0; GlyphChars[i]; i++)
        if (GlyphChars[i] == u && u != 0) g = i;
    if (g < 0) return rows;
    const int32_t top = (Height - 10) / 2; // the 10 drawn rows sit in the middle of the line
    for (int32_t r = 0; r < 5; r++) {
        uint8_t bits = 0;
        for (int32_t c = 0; c < 3; c++)
            if (GlyphRows[g][r] & (4 >> c)) bits |= uint8_t(0xC0 >> (c * 2));
        for (int32_t k = 0; k < 2; k++) {
            const int32_t fromTop = top + r * 2 + k;
            if (fromTop >= 0 && fromTop < Height) rows[size_t(Height - 1 - fromTop)] = bits;
        }
    }
    return rows;
}

void BuildBitmapFont(int32_t Height) {
    if (Height < 1) return;
    // The texts call the lists by their fixed numbers, so they are made under those names.
    for (uint32_t i = 0; i < 128; i++) {
        const std::vector<uint8_t> bm = GlyphBitmap(char(i), Height);
        gGL->NewList(BITMAP_FONT_BASE + i, GL_COMPILE);
        gGL->Bitmap(8, Height, 0, 0, 8, 0, bm.data());
        gGL->EndList();
    }
}

void PrintBitmapText(const std::string& Text) {
    if (Text.empty()) return;
    // Bytes above 127 name lists that do not exist, which draw nothing.
    const std::string& lists = Text;
    gGL->PushAttrib(GL_LIST_BIT);
    gGL->ListBase(BITMAP_FONT_BASE);
    gGL->CallLists(int32_t(lists.size()), reinterpret_cast<const uint8_t*>(lists.data()));
    gGL->PopAttrib();
}

void SetUniformScale(float Factor) {
    gGL->Scalef(Factor, Factor, Factor);
}

void EmitQuad(TVynPointF A, TVynPointF B, TVynPointF C, TVynPointF D) {
    gGL->Vertex2f(A.X, A.Y);
    gGL->Vertex2f(B.X, B.Y);
    gGL->Vertex2f(C.X, C.Y);
    gGL->Vertex2f(D.X, D.Y);
}

void EmitRect(float X1, float Y1, float X2, float Y2) {
    gGL->Vertex2f(X1, Y1);
    gGL->Vertex2f(X2, Y1);
    gGL->Vertex2f(X2, Y2);
    gGL->Vertex2f(X1, Y2);
}
