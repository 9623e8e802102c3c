/*
 * Answers queries from public fields that a test may change between calls. AddMessage and
 * RequestHold append to lists in call order, so a test can check afterwards what was asked for.
 * GetText, UnitDat and HouseDat fall back to TVynGameContext where the test supplied nothing.
 */
#pragma once
// A game context whose answers the test sets; installed while the object lives.
#include <map>
#include <string>
#include <vector>

#include "Vyn_GameContext.h"

class TTestGameContext : public TVynGameContext {
public:
    TTestGameContext() { SetGameContext(this); }
    // Passes null instead of putting back an earlier context, so a nested instance does not
    // restore the outer one.
    ~TTestGameContext() override { SetGameContext(nullptr); }
    TTestGameContext(const TTestGameContext&) = delete;
    TTestGameContext& operator=(const TTestGameContext&) = delete;

    bool HasGame() const override { return Game; }
    bool IsReplay() const override { return Replay; }
    TMissionMode MissionMode() const override { return Mode; }
    uint32_t GetDATCRC() const override { return DATCRC; }
    std::string GetText(int32_t Id) const override {
        auto it = Texts.find(Id);
        return it != Texts.end() ? it->second : TVynGameContext::GetText(Id);
    }
    bool IsMapEditor() const override { return MapEditor; }
    // The position is dropped and the kind is written as a number: kind 2 with text "Hi" is stored
    // as "2 Hi".
    void AddMessage(uint8_t Kind, const std::string& Text, TVynPoint) override {
        Messages.push_back(std::to_string(Kind) + " " + Text);
    }
    bool IsExiting() const override { return Exiting; }
    bool IsMultiplayer() const override { return Multiplayer; }
    void RequestHold(bool Won) override { Holds.push_back(Won); }
    bool IsPaused() const override { return Paused; }
    const TVynUnitDatCollection* UnitDat() const override { return UnitData ? UnitData : TVynGameContext::UnitDat(); }
    const TVynHouseDatCollection* HouseDat() const override {
        return HouseData ? HouseData : TVynGameContext::HouseDat();
    }

    bool Game = true;
    bool Replay = false;
    TMissionMode Mode = mm_Normal;
    uint32_t DATCRC = 0;
    std::map<int32_t, std::string> Texts;
    bool MapEditor = false;
    std::vector<std::string> Messages; // kind and text of each message shown
    bool Exiting = false;
    bool Multiplayer = false;
    std::vector<bool> Holds; // each hold asked for: won or lost
    bool Paused = false;
    // Not owned: the tables must outlive their use through this context.
    const TVynUnitDatCollection* UnitData = nullptr;
    const TVynHouseDatCollection* HouseData = nullptr;
};
