#pragma once
// Writes mission scripts (".dat", plain or scrambled), their event scripts, text libraries and
// descriptions, in the command language the game reads: tests build fixtures with it and
// "qor_data demo" writes the demo missions beside the demo maps. It shares no code with the game's
// own parsers, so it can check them.
#include <cstdint>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

#include "DataGen_Maps.h"

// The byte the game's writers scramble with; a test keeps the two equal.
constexpr uint8_t DATAGEN_MISSION_SCRAMBLE_KEY = 0xB7;

class TDataGenMission {
public:
    // "!" + Keyword, then a space and each value in decimal, then CR LF.
    TDataGenMission& Cmd(const std::string& Keyword, std::initializer_list<int32_t> Values = {});
    // The same with a key word before the values (SET_AI_CHARACTER, SET_AI_ATTACK).
    TDataGenMission& CmdKey(const std::string& Keyword, const std::string& Key,
                            std::initializer_list<int32_t> Values = {});
    // SET_MAP with the quoted path "data\mission\smaps\<MapName>.map".
    TDataGenMission& SetMap(const std::string& MapName);
    // A raw line (a comment, an empty line, or text that tests want as it stands), then CR LF.
    TDataGenMission& Line(const std::string& Text = "");
    // Text as it stands, with no line break.
    TDataGenMission& Raw(const std::string& Text);

    const std::string& Text() const { return FText; }
    // The plain bytes, or each byte combined with Key.
    std::vector<uint8_t> Bytes(bool Scrambled, uint8_t Key = DATAGEN_MISSION_SCRAMBLE_KEY) const;

private:
    std::string FText;
};

// Writes the script to FileName (creating its folder).
void DataGenWriteMission(const std::string& FileName, const TDataGenMission& Mission, bool Scrambled = true,
                         uint8_t Key = DATAGEN_MISSION_SCRAMBLE_KEY);

// One demo mission with everything that lies beside its map.
struct TDataGenDemoMission {
    std::string Folder; // "Maps", "MapsMP" or "Tutorials"
    std::string Name;   // the map's name: Folder/Name/Name.dat
    TDataGenMap OwnMap; // written as Folder/Name/Name.map when it has tiles
    TDataGenMission Script;
    std::map<int32_t, std::string> Texts; // the mission's English text library
    std::vector<std::string> Events;      // lines of Name.evt; none: no file
    std::string Description;              // Name.txt
};

// A building mission on the 128 x 128 map: a human and two allied computer players with stores,
// houses, roads, fields, serfs, workers, wares, groups, goals, AI settings and animals; its
// events show a timed and a delayed message.
TDataGenDemoMission DataGenDemoMissionBuilding();
// The 128 x 128 map for up to four players, one store and its people in each corner.
TDataGenDemoMission DataGenDemoMissionMultiplayer();
// A tactic mission on the 32 x 32 map: warrior groups only, one of them ordered to attack.
TDataGenDemoMission DataGenDemoMissionTactic();

// The two first steps of the single-player page, each on a map of its own under Tutorials with a
// briefing, goals and messages that teach it: building a town (woodcutter's, sawmill, roads, the
// inn and food) and leading warriors (select, move, attack).
TDataGenDemoMission DataGenDemoMissionTownTutorial();
TDataGenDemoMission DataGenDemoMissionBattleTutorial();

// Writes the demo missions and the tutorials below Folder (those with a map of their own beside
// them); returns the files written relative to Folder. The single-player maps must have been
// written by DataGenWriteDemoMaps.
std::vector<std::string> DataGenWriteDemoMissions(const std::string& Folder);
