#pragma once
// The integer drawing of the demo pack's pictures: every machine writes the same bytes.
#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "DataGen_Sprites.h"

namespace datagen {

inline uint32_t RGBA(int R, int G, int B, int A = 255) {
    auto c = [](int V) { return uint32_t(std::clamp(V, 0, 255)); };
    return c(A) << 24 | c(B) << 16 | c(G) << 8 | c(R);
}

inline int R(uint32_t C) {
    return int(C & 0xFF);
}
inline int G(uint32_t C) {
    return int(C >> 8 & 0xFF);
}
inline int B(uint32_t C) {
    return int(C >> 16 & 0xFF);
}

// The colour lighter (D > 0) or darker.
inline uint32_t Shade(uint32_t C, int D) {
    return RGBA(R(C) + D, G(C) + D, B(C) + D, int(C >> 24));
}

struct TCanvas {
    TGenSprite S;
    TCanvas(int W, int H, int PivotX, int PivotY) {
        S.Width = uint16_t(W);
        S.Height = uint16_t(H);
        S.PivotX = PivotX;
        S.PivotY = PivotY;
        S.RGBA.assign(size_t(W) * H, 0);
        S.Mask.assign(size_t(W) * H, 0);
    }
    uint32_t Get(int X, int Y) const {
        if (X < 0 || Y < 0 || X >= S.Width || Y >= S.Height) return 0;
        return S.RGBA[size_t(Y) * S.Width + X];
    }
    // Lighter or darker where something is drawn already.
    void Tint(int X, int Y, int D) {
        const uint32_t p = Get(X, Y);
        if (p >> 24) S.RGBA[size_t(Y) * S.Width + X] = Shade(p, D);
    }
    void Put(int X, int Y, uint32_t C, uint8_t M = 0) {
        if (X < 0 || Y < 0 || X >= S.Width || Y >= S.Height) return;
        S.RGBA[size_t(Y) * S.Width + X] = C;
        S.Mask[size_t(Y) * S.Width + X] = M;
        if (M) S.HasMask = true;
    }
    void Rect(int X, int Y, int W, int H, uint32_t C, uint8_t M = 0) {
        for (int y = Y; y < Y + H; y++)
            for (int x = X; x < X + W; x++) Put(x, y, C, M);
    }
    void Frame(int X, int Y, int W, int H, uint32_t C, int T = 1) {
        Rect(X, Y, W, T, C);
        Rect(X, Y + H - T, W, T, C);
        Rect(X, Y, T, H, C);
        Rect(X + W - T, Y, T, H, C);
    }
    void Ellipse(int CX, int CY, int RX, int RY, uint32_t C, uint8_t M = 0) {
        if (RX <= 0 || RY <= 0) return Put(CX, CY, C, M);
        for (int y = -RY; y <= RY; y++)
            for (int x = -RX; x <= RX; x++)
                if (x * x * RY * RY + y * y * RX * RX <= RX * RX * RY * RY) Put(CX + x, CY + y, C, M);
    }
    void Disc(int CX, int CY, int Rad, uint32_t C, uint8_t M = 0) { Ellipse(CX, CY, Rad, Rad, C, M); }
    void Line(int X0, int Y0, int X1, int Y1, uint32_t C, int Thick = 1, uint8_t M = 0) {
        const int dx = std::abs(X1 - X0), dy = -std::abs(Y1 - Y0);
        const int sx = X0 < X1 ? 1 : -1, sy = Y0 < Y1 ? 1 : -1;
        int err = dx + dy;
        for (;;) {
            Rect(X0 - Thick / 2, Y0 - Thick / 2, Thick, Thick, C, M);
            if (X0 == X1 && Y0 == Y1) break;
            const int e2 = 2 * err;
            if (e2 >= dy) {
                err += dy;
                X0 += sx;
            }
            if (e2 <= dx) {
                err += dx;
                Y0 += sy;
            }
        }
    }
    // A gable: a triangle standing on the row Y + H - 1.
    void Roof(int X, int Y, int W, int H, uint32_t C) {
        for (int y = 0; y < H; y++) {
            const int inset = (H - 1 - y) * W / (2 * H);
            for (int x = X + inset; x < X + W - inset; x++) Put(x, Y + y, y == H - 1 ? Shade(C, -40) : C);
        }
    }
    TGenSprite Done() {
        if (!S.HasMask) S.Mask.clear();
        return S;
    }
};

} // namespace datagen
