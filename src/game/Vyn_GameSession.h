#pragma once
// What the events and the alerts ask of the running game, behind a narrow interface. Without an
// installed one the default answers from the running game (gGame), and while there is none as a
// single-player game standing at tick 0; tests install a recording one.
#include <cstdint>
#include <string>

#include "Vyn_MessageList.h"
#include "Vyn_Points.h"

class TVynGameSession {
public:
    virtual ~TVynGameSession() = default;
    // Ticks run so far.
    virtual uint32_t GameTick() const;
    // A multiplayer game (not its replay): every player's outcome counts on every computer.
    virtual bool IsMultiplayer() const;
    virtual bool IsReplay() const;
    // The index of the local player; -1 for none. By default the world's local player.
    virtual int32_t LocalPlayerIndex() const;
    // A message on the local player's gameplay screen.
    virtual void AddMessage(TGameMessageKind Kind, const std::string& Text, TVynPoint Loc);
    // A text of the mission's text library; its out-of-range text for a number it does not hold.
    virtual std::string MissionText(int32_t Index) const;
    // A player reached its goals, or lost.
    virtual void PlayerWon(int32_t Player);
    virtual void PlayerLost(int32_t Player);
    // The tiles the view shows now (the viewport's minimap frame). By default the running game's
    // screen answers; none while no game runs.
    virtual TVynRect VisibleFrame() const;
};

// The installed session; the null implementation when none is.
TVynGameSession& GameSession();
// Installs a session (not owned); nullptr installs the null implementation again.
void SetGameSession(TVynGameSession* Session);
