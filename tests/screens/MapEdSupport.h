#pragma once
// The map editor running in the game application on the demo pack, with the real editor screen
// installed as the program installs it; clicks on controls and on tiles go through the
// application as the window's events arrive.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "../app/AppTestSupport.h"
#include "ScreenTiles.h"
#include "Vyn_CursorState.h"
#include "Vyn_Game.h"
#include "Vyn_GameApp.h"
#include "Vyn_Screens.h"
#include "Vyn_Terrain.h"
#include "Vyn_TextLibrary.h"
#include "editor/Vyn_InterfaceMapEditor.h"
#include "players/Vyn_PlayersCollection.h"

namespace mapedfix {

class TEditorServices : public TVynGameScreenServices {
public:
    void ShowWarning(const std::string&, const std::string&) override {}
    bool AskYesNo(const std::string&, const std::string&) override { return true; }
};

inline TVynMapEdInterface* Editor() {
    return gGame ? dynamic_cast<TVynMapEdInterface*>(gGame->ActiveInterface.get()) : nullptr;
}

class MapEdTest : public ::testing::Test {
protected:
    appfix::TDemoProgram Program;
    TFakeClock Clock{1000};
    TEditorServices Services;
    std::unique_ptr<TVynGameApp> App;
    TVynMapEdInterface* S = nullptr;

    void SetUp() override {
        App = std::make_unique<TVynGameApp>(nullptr, 1024, 768, false, nullptr, nullptr, nullptr, &Services);
        App->StartMapEditor("", 48, 48);
        S = Editor();
        ASSERT_NE(S, nullptr);
    }
    void TearDown() override {
        App.reset();
        CursorState = TCursorState{};
    }

    // A click in the middle of a control, with time moving on so clicks never pair.
    void ClickOn(const TVynControl* C, TMouseButton B = mbLeft) {
        ASSERT_TRUE(C->IsVisible()) << "the control to click is hidden";
        Clock.Advance(1000);
        const int32_t x = C->AbsLeft() + C->Width / 2, y = C->AbsTop() + C->Height / 2;
        App->MouseMove(0, x, y);
        App->MouseDown(B, Held(B), x, y);
        App->MouseUp(B, 0, x, y);
    }
    static uint8_t Held(TMouseButton B) {
        return TShiftState{B == mbLeft ? ssLeft : B == mbRight ? ssRight : ssMiddle}.Bits();
    }
    // A pixel of the map view over the tile.
    TVynPointI PixelOf(TVynPoint C) const {
        if (const auto p = PixelOverTile(*S->View.Viewport, C)) return *p;
        ADD_FAILURE() << "no pixel over tile " << C.X << "," << C.Y;
        return S->View.Viewport->MapPointToScreen({float(C.X) - 0.5f, float(C.Y) - 0.5f});
    }
    // Puts the tile in the middle of the map view.
    void Centre(TVynPoint C) { S->SetViewPosition({float(C.X) - 0.5f, float(C.Y) - 0.5f}); }
    void ClickTile(TVynPoint C, TMouseButton B = mbLeft) {
        Centre(C);
        const TVynPointI p = PixelOf(C);
        App->MouseMove(0, p.X, p.Y);
        App->MouseDown(B, Held(B), p.X, p.Y);
        App->MouseUp(B, 0, p.X, p.Y);
    }
    // A drag with the left button held from tile A to tile B along one row.
    void DragRow(TVynPoint A, TVynPoint B) {
        Centre(A);
        TVynPointI p = PixelOf(A);
        App->MouseMove(0, p.X, p.Y);
        App->MouseDown(mbLeft, Held(mbLeft), p.X, p.Y);
        for (uint16_t x = A.X; x <= B.X; x++) {
            p = PixelOf({x, A.Y});
            App->MouseMove(Held(mbLeft), p.X, p.Y);
        }
        App->MouseUp(mbLeft, 0, p.X, p.Y);
    }
    static std::string Text(int32_t Id) { return gTextLibrary->GetText(uint16_t(Id)); }
};

} // namespace mapedfix
