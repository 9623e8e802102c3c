#pragma once
// Drawing tests: a hidden window on the offscreen driver with Mesa's software rasteriser, the
// driver GL layer and the renderer, shared by the tests of one suite.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

#include "Vyn_GL.h"
#include "Vyn_PlatformWindow.h"
#include "Vyn_RenderGL.h"

class GLTest : public ::testing::Test {
protected:
    static constexpr int32_t W = 256, H = 256;
    static inline std::unique_ptr<TVynWindow> Window;
    static inline std::unique_ptr<TVynGLDriver> Driver;
    static inline std::unique_ptr<TRenderGL> Render;

    static void SetUpTestSuite() {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        setenv("LP_NUM_THREADS", "0", 1);
        Window = std::make_unique<TVynWindow>("test", W, H, true);
        Driver = std::make_unique<TVynGLDriver>();
        SetGL(Driver.get());
        Render = std::make_unique<TRenderGL>(Window.get(), W, H, false);
    }
    static void TearDownTestSuite() {
        Render.reset();
        SetGL(nullptr);
        Driver.reset();
        Window.reset();
    }
    void SetUp() override {
        Driver->BuffersAllowed = true;
        Render->SetViewportSize(W, H);
        Render->StartFrame();
    }
    // The pixel at (X, Y) from the top left, $AABBGGRR.
    static uint32_t Pixel(const std::vector<uint32_t>& Frame, int32_t X, int32_t Y) {
        return Frame.at(size_t(Y) * Render->ScreenX + size_t(X));
    }
    static uint32_t RGB(uint32_t C) { return C & 0xFFFFFFu; }
    // A filled rectangle in screen pixels.
    static void FillRect(float X1, float Y1, float X2, float Y2, uint8_t R, uint8_t G, uint8_t B) {
        gGL->BindTexture(0);
        gGL->Disable(GL_TEXTURE_2D);
        gGL->Color4ub(R, G, B, 255);
        gGL->Begin(GL_QUADS);
        gGL->Vertex2f(X1, Y1);
        gGL->Vertex2f(X2, Y1);
        gGL->Vertex2f(X2, Y2);
        gGL->Vertex2f(X1, Y2);
        gGL->End();
        gGL->Enable(GL_TEXTURE_2D);
    }
};

#include "Vyn_RenderPool.h"
#include "Vyn_ResourceSprites.h"

// A sprite texture table of the test's own, installed while the object lives.
struct TTestSprites {
    TVynSprites Sprites{nullptr, nullptr, nullptr};
    TTestSprites() { SetRenderSprites(&Sprites); }
    ~TTestSprites() { SetRenderSprites(nullptr); }
    TTestSprites(const TTestSprites&) = delete;
    TTestSprites& operator=(const TTestSprites&) = delete;
    // A sprite of W x H pixels covering the whole of texture Tex (and of mask texture Mask).
    void Set(TRXType RX, uint16_t ID, int32_t Tex, int32_t Mask = 0, uint16_t W = 40, uint16_t H = 40) {
        std::vector<TSpriteTexEntry>& t = Sprites.GetSpritePack(RX).SpriteTex();
        if (t.size() <= ID) t.resize(size_t(ID) + 1);
        t[ID].Tex = {Tex, 0, 0, 1, 1};
        t[ID].Alt = {Mask, 0, 0, 1, 1};
        t[ID].PxWidth = W;
        t[ID].PxHeight = H;
        TRXData& d = Sprites.GetSpritePack(RX).RXData();
        if (d.Size.size() <= ID) d.Size.resize(size_t(ID) + 1);
        if (d.Pivot.size() <= ID) d.Pivot.resize(size_t(ID) + 1);
        d.Size[ID] = {W, H};
        d.Count = std::max<int32_t>(d.Count, ID + 1);
    }
    void SetPivot(TRXType RX, uint16_t ID, int32_t X, int32_t Y) {
        TRXData& d = Sprites.GetSpritePack(RX).RXData();
        if (d.Pivot.size() <= ID) d.Pivot.resize(size_t(ID) + 1);
        d.Pivot[ID] = {X, Y};
    }
    // Sprites 1..Count of a set, each on texture TexBase + its number (its mask on that
    // number + 50000 when Masks), W x H pixels with the pivot (PX, PY).
    void FillSet(TRXType RX, uint16_t Count, int32_t TexBase, bool Masks, uint16_t W = 40, uint16_t H = 40,
                 int32_t PX = -20, int32_t PY = -40) {
        for (uint16_t i = 1; i <= Count; i++) {
            Set(RX, i, TexBase + i, Masks ? TexBase + 50000 + i : 0, W, H);
            SetPivot(RX, i, PX, PY);
        }
    }
};

// The recording GL layer, installed while the object lives.
struct TRecordingGL : TVynGLRecorder {
    TRecordingGL() { SetGL(this); }
    ~TRecordingGL() override { SetGL(nullptr); }
};

// A context that needs no window, for renderers over the recording layer.
struct TNoWindowContext : TVynGLContext {
    void MakeCurrent() override {}
    void SwapBuffers() override {}
    bool SetSwapInterval(int32_t) override { return false; }
};
