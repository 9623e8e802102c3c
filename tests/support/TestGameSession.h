#pragma once
// A running game the test drives by hand: it sets the tick, the mode, the local player and the
// view, and reads back the messages shown and the outcomes asked for. Installed while it lives.
#include <map>
#include <string>
#include <vector>

#include "Vyn_GameSession.h"

class TTestGameSession : public TVynGameSession {
public:
    TTestGameSession() { SetGameSession(this); }
    ~TTestGameSession() override { SetGameSession(nullptr); }
    TTestGameSession(const TTestGameSession&) = delete;
    TTestGameSession& operator=(const TTestGameSession&) = delete;

    uint32_t GameTick() const override { return Tick; }
    bool IsMultiplayer() const override { return Multiplayer; }
    bool IsReplay() const override { return Replay; }
    int32_t LocalPlayerIndex() const override { return LocalPlayer; }
    void AddMessage(TGameMessageKind Kind, const std::string& Text, TVynPoint) override {
        Messages.push_back(std::to_string(Tick) + ": " + std::to_string(Kind) + " " + Text);
    }
    std::string MissionText(int32_t Index) const override {
        auto it = Texts.find(Index);
        return it != Texts.end() ? it->second : "text " + std::to_string(Index);
    }
    void PlayerWon(int32_t Player) override { Won.push_back(Player); }
    void PlayerLost(int32_t Player) override { Lost.push_back(Player); }
    TVynRect VisibleFrame() const override { return Visible; }

    uint32_t Tick = 0;
    bool Multiplayer = false;
    bool Replay = false;
    int32_t LocalPlayer = 0;
    std::map<int32_t, std::string> Texts;
    std::vector<std::string> Messages; // "tick: kind text" of each message shown
    std::vector<int32_t> Won, Lost;
    TVynRect Visible;
};
