#pragma once
// Shared fixtures of the interface toolkit's tests: a fake system host, a screen that routes
// every event through its master control, the demo data loaded as the menus load it, and a
// recording GL layer that also applies the model-view translations and scales.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "DataGen_Demo.h"
#include "DataGen_Fonts.h"
#include "DataGen_Sprites.h"
#include "TestSupport.h"
#include "Vyn_Controls.h"
#include "Vyn_Defaults.h"
#include "Vyn_Errors.h"
#include "Vyn_GL.h"
#include "Vyn_InterfaceDefaults.h"
#include "Vyn_Locales.h"
#include "Vyn_Render.h"
#include "Vyn_Resource.h"
#include "Vyn_ResourceCursors.h"
#include "Vyn_UIHost.h"

class TFakeUIHost : public TVynUIHost {
public:
    std::string Clipboard;
    uint32_t DoubleClick = 500;
    std::vector<std::string> Sounds; // "file 0", "effect 9"
    std::string GetClipboardText() override { return Clipboard; }
    void SetClipboardText(const std::string& T) override { Clipboard = T; }
    uint32_t DoubleClickTime() override { return DoubleClick; }
    void PlayFileSound(TFileSound S, bool, float) override { Sounds.push_back("file " + std::to_string(S)); }
    void PlayEffect(TSoundFX S, float) override { Sounds.push_back("effect " + std::to_string(S)); }
};

// A screen as the gameplay and menu screens are: keys go to the master control first, a
// release goes through the base and then the master control.
class TTestScreen : public TVynUserInterface {
public:
    TTestScreen(uint16_t W = 800, uint16_t H = 600) : TVynUserInterface(W, H) {
        Top = new TVynPanel(MasterControl, 0, 0, W, H);
    }
    TVynPanel* Top;
    std::vector<uint16_t> ScreenKeys; // keys no control took
    void KeyDown(uint16_t Key, TShiftState Shift) override {
        if (!MasterControl->KeyDown(Key, Shift)) ScreenKeys.push_back(Key);
    }
    void KeyUp(uint16_t Key, TShiftState Shift) override { MasterControl->KeyUp(Key, Shift); }
    void MouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) override {
        TVynUserInterface::MouseUp(Button, Shift, X, Y);
        MasterControl->MouseUp(X, Y, Shift, Button);
    }
    void Resize(uint16_t, uint16_t) override {}
    void UpdateState(uint32_t) override {}

    // Scripted pointer: press, moves and release with the left button.
    void Press(int32_t X, int32_t Y, TMouseButton B = mbLeft) { MouseDown(B, Held(B), X, Y); }
    void Drag(int32_t X, int32_t Y, TMouseButton B = mbLeft) { MouseMove(Held(B), X, Y); }
    void Release(int32_t X, int32_t Y, TMouseButton B = mbLeft) { MouseUp(B, {}, X, Y); }
    void Click(int32_t X, int32_t Y, TMouseButton B = mbLeft) {
        Press(X, Y, B);
        Release(X, Y, B);
    }
    void Key(uint16_t K, TShiftState S = {}) {
        KeyDown(K, S);
        KeyUp(K, S);
    }
    static TShiftState Held(TMouseButton B) {
        return B == mbLeft    ? TShiftState{ssLeft}
               : B == mbRight ? TShiftState{ssRight}
                              : TShiftState{ssMiddle};
    }
};

// A minimap as the minimap view reads it: its size, texture, alerts and player starts are fields.
struct TFakeMinimap : TVynMinimapSource {
    uint16_t X = 64, Y = 32;
    uint32_t Texture = 0;
    float RangeX = 1, RangeY = 1;
    bool WithAlerts = false;
    std::vector<TMinimapAlertIcon> Alerts;
    uint32_t Colors[8] = {};
    TVynPoint Starts[8] = {};
    uint16_t MapX() const override { return X; }
    uint16_t MapY() const override { return Y; }
    uint32_t TextureID() const override { return Texture; }
    float TexRangeX() const override { return RangeX; }
    float TexRangeY() const override { return RangeY; }
    bool HasAlerts() const override { return WithAlerts; }
    int32_t AlertCount() const override { return int32_t(Alerts.size()); }
    TMinimapAlertIcon GetAlert(int32_t I) const override { return Alerts.at(size_t(I)); }
    uint32_t PlayerColor(int32_t P) const override { return Colors[(P - 1) & 7]; }
    TVynPoint PlayerStart(int32_t P) const override { return Starts[(P - 1) & 7]; }
};

// Installs the fake host, a fake clock and a cursor host for one test.
class UITest : public ::testing::Test {
protected:
    void SetUp() override {
        SetUIHost(&Host);
        SetCursorHost(&Cursors);
    }
    void TearDown() override {
        SetUIHost(nullptr);
        SetCursorHost(nullptr);
    }
    TFakeUIHost Host;
    TVynCursorHostNull Cursors;
    TFakeClock Clock{100000};
    TTestScreen Screen;
};

// The demo data pack written once per test program, and its menu resources loaded through a
// renderer while the object lives (gResource and gLocales point at them).
class TUIResources {
public:
    explicit TUIResources(TRender* Render) {
        // Removed at the end of the program.
        static const std::unique_ptr<TTempExeDir> exe = [] {
            auto d = std::make_unique<TTempExeDir>();
            WriteDemoPack(d->Path());
            WriteDemoSprites(d->Path());
            WriteDemoFonts(d->Path());
            return d;
        }();
        SetExeDir(exe->Path());
        FLocales = std::make_unique<TVynLocales>(exe->File("data/locales.txt"));
        gLocales = FLocales.get();
        FResource = std::make_unique<TResource>(Render, nullptr, nullptr);
        FResource->LoadMenuResources(DemoLocale().Code);
        gResource = FResource.get();
    }
    ~TUIResources() {
        gResource = nullptr;
        gLocales = nullptr;
    }
    TResource& Resource() { return *FResource; }

private:
    std::unique_ptr<TVynLocales> FLocales;
    std::unique_ptr<TResource> FResource;
};

// The recording layer with the model-view translations and scales applied to every vertex, and
// the clip planes enabled at each primitive's start.
class TVynGLTransformRecorder : public TVynGLRecorder {
public:
    struct TPrimClip {
        std::vector<GLenum> Planes;
    };
    std::vector<TPrimClip> Clips; // one per primitive

    void PushMatrix() override {
        FStack.push_back(FM);
        TVynGLRecorder::PushMatrix();
    }
    void PopMatrix() override {
        if (!FStack.empty()) {
            FM = FStack.back();
            FStack.pop_back();
        }
        TVynGLRecorder::PopMatrix();
    }
    void Translatef(float X, float Y, float Z) override {
        FM.TX += X * FM.SX;
        FM.TY += Y * FM.SY;
        TVynGLRecorder::Translatef(X, Y, Z);
    }
    void Scalef(float X, float Y, float Z) override {
        FM.SX *= X;
        FM.SY *= Y;
        TVynGLRecorder::Scalef(X, Y, Z);
    }
    void Begin(GLenum M) override {
        TPrimClip c;
        for (GLenum p = GL_CLIP_PLANE0; p <= GL_CLIP_PLANE3; p++)
            if (Enabled.count(p)) c.Planes.push_back(p);
        Clips.push_back(c);
        TVynGLRecorder::Begin(M);
    }
    void Vertex3f(float X, float Y, float Z) override {
        TVynGLRecorder::Vertex3f(FM.TX + X * FM.SX, FM.TY + Y * FM.SY, Z);
    }
    void Vertex2f(float X, float Y) override { Vertex3f(X, Y, 0); }
    void Reset() {
        Clear();
        Clips.clear();
    }

private:
    struct TM {
        float TX = 0, TY = 0, SX = 1, SY = 1;
    };
    TM FM;
    std::vector<TM> FStack;
};
