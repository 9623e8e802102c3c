#pragma once
// What the world's and the game's records read of the running game, behind a narrow interface: the
// running game installs its own implementation, tests install theirs, and without either the null
// implementation answers "no game running".
#include <cstdint>
#include <string>

#include "Vyn_Kinds.h"
#include "Vyn_Points.h"

class TVynHouseDatCollection;
class TVynUnitDatCollection;

enum TMissionMode : uint8_t {
    mm_Normal, // a building mission
    mm_Tactic  // a tactic mission
};

class TVynGameContext {
public:
    virtual ~TVynGameContext() = default;
    // A game is running (a mission, a multiplayer game, a replay or the map editor).
    virtual bool HasGame() const { return false; }
    // The running game replays a recorded game.
    virtual bool IsReplay() const { return false; }
    virtual TMissionMode MissionMode() const { return mm_Normal; }
    // The combined checksum of the data files now loaded (gResource's; 0 while nothing is loaded).
    virtual uint32_t GetDATCRC() const;
    // A text of the text library (gTextLibrary); the library's out-of-range text while none is loaded.
    virtual std::string GetText(int32_t Id) const;
    // The map editor runs (its session mode).
    virtual bool IsMapEditor() const { return false; }
    // The running game is on hold (a won or lost game waits for the player).
    virtual bool IsPaused() const { return false; }
    // The running game is being torn down: counted references are dropped without counting.
    virtual bool IsExiting() const { return false; }
    // A new object ID, unique within the game; counts from 1 when no game is installed.
    virtual int32_t NextID();
    // The unit and house kind tables (gResource's; null while nothing is loaded).
    virtual const TVynUnitDatCollection* UnitDat() const;
    virtual const TVynHouseDatCollection* HouseDat() const;
    // A house was finished (the events of the mission).
    virtual void HandleHouseBuilt(THouseKind Kind, int8_t Owner) {}
    // A message for the local player at a map point (kind 1 houses, 2 units).
    virtual void AddMessage(uint8_t Kind, const std::string& Text, TVynPoint Loc) {}
    // A multiplayer game (or its replay).
    virtual bool IsMultiplayer() const { return false; }
    // The game holds with a won (else a lost) result.
    virtual void RequestHold(bool Won) {}
    // A dying commander's group passes to a new commander: the selection groups follow it.
    virtual void ReplaceSelectionGroupId(int32_t OldID, int32_t NewID) {}

private:
    int32_t FIDCounter = 0;
};

// The installed context; the null implementation when none is.
TVynGameContext& GameContext();
// Installs a context (not owned); nullptr installs the null implementation again.
void SetGameContext(TVynGameContext* Context);

// Puts Arg in place of the first "%s" of Fmt, as the game's texts expect; a text without one is kept.
std::string FormatText(const std::string& Fmt, const std::string& Arg);
