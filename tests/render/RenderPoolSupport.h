#pragma once
// The render pool over the recording GL layer on a small world of the test support: one player
// (the local one, seeing the whole map), the demo unit and house tables, and sprite sets whose
// every picture has its own texture (set base + number: trees 10000, houses 20000, units 30000,
// GUI 40000; masks 50000 higher), 40 x 40 pixels with the pivot (-20, -40).
#include <gtest/gtest.h>

#include <memory>

#include "RenderTestSupport.h"
#include "Vyn_CursorState.h"
#include "Vyn_RenderGL.h"
#include "Vyn_RenderPool.h"
#include "Vyn_ResourceMapElements.h"
#include "WorldFixture.h"

// A pool whose game tick the test sets.
struct TTestRenderPool : TRenderPoolGL {
    using TRenderPoolGL::TRenderPoolGL;
    uint32_t Tick = 0;
    uint32_t CurrentTick() const override { return Tick; }
};

struct RenderPoolF : ::testing::Test {
    TRecordingGL GL;
    TTestSprites Sprites;
    worldfix::TPlayersWorld W{worldfix::OpenRows(12, 12), 1};
    TNoWindowContext Context;
    TRenderGL Render{&Context, 256, 256, false};
    std::unique_ptr<TTestRenderPool> Pool;

    void SetUp() override {
        GL.Enabled.insert(GL_TEXTURE_2D);
        Sprites.FillSet(rx_Trees, 300, 10000, false);
        Sprites.FillSet(rx_Houses, 6000, 20000, true);
        Sprites.FillSet(rx_Units, 9000, 30000, true);
        Sprites.FillSet(rx_GUI, 500, 40000, false);
        W.Players->SetLocalPlayer(0);
        Me().FogOfWar.RevealWholeMap();
        Me().FlagColor = 0xFF2040C0;
        Pool = std::make_unique<TTestRenderPool>(&Render);
        GL.Clear();
    }
    void TearDown() override {
        Pool.reset();
        ResetMapElements();
        CursorState = {};
    }
    TVynPlayer& Me() { return W.Player(0); }
    TRenderList& List() { return *Pool->RenderList; }
};
