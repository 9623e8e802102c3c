#pragma once
// Writers of campaign folders (info.cmp, the campaign's texts, its mission folders) and of the
// campaign progress file, byte for byte as the campaign list reads them.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "DataGen_Sprites.h"

struct TGenCampaignMap {
    uint16_t FlagX = 0, FlagY = 0;
    std::vector<std::pair<uint16_t, uint16_t>> Nodes; // route dots, X then Y
    uint8_t TextPos = 0;
    // The mission this map plays: the files Maps/<Mission>/<Mission>.* below the root (script,
    // map, texts, events, description; not the info cache) are copied into the map's folder under
    // the map's own name when they exist. Empty: no mission files.
    std::string Mission;
    std::string Briefing;
};

struct TGenCampaign {
    std::string Folder;     // the folder below Campaigns/; the short title when empty
    std::string ShortTitle; // names the mission folders and files
    std::string Title;
    std::string MapTitleFormat = "Mission %d";
    std::vector<TGenCampaignMap> Maps;
    // images.rxx: the campaign picture first, then its flags; no file when empty.
    std::vector<TGenSprite> Pictures;
    // A node count written in place of the true one for each map (damaged files); -1: the true one.
    int32_t NodeCountOverride = -1;
};

// The info.cmp bytes: the short title (16-bit length and bytes), the map count, and per map the
// flag, the node count, the nodes and the text position.
std::vector<uint8_t> CampaignInfoBytes(const TGenCampaign& C);

// One entry of the progress file.
struct TGenCampaignProgress {
    std::string ShortTitle;
    uint8_t UnlockedMaps = 0;
};
// Saves/Campaigns.dat: 65261, the count and per campaign its short title and unlocked map.
std::vector<uint8_t> CampaignProgressBytes(const std::vector<TGenCampaignProgress>& Entries,
                                           int32_t Magic = 65261);

// The campaign's text numbers relative to its first text.
constexpr int32_t GEN_CAMPAIGN_TITLE_TEXT = 0;
constexpr int32_t GEN_CAMPAIGN_MAP_TITLE_TEXT = 1;
constexpr int32_t GEN_CAMPAIGN_BRIEFING_TEXT = 10; // + map index

// Writes Root/Campaigns/<folder>/info.cmp, text.eng.libx, images.rxx when there are pictures and, for each
// map with a mission whose files exist below Root, the folder <short title><NN>/ with <short title><NN>.dat,
// .map and .txt (NN the map number from 1, at least two digits). Returns the files written, relative to Root.
std::vector<std::string> DataGenWriteCampaign(const std::string& Root, const TGenCampaign& C);

// The demo campaign: three maps playing the given demo missions of "Maps/" (by default the building
// mission, the tactic mission, and the building mission again).
TGenCampaign DataGenDemoCampaign(const std::vector<std::string>& Missions = {"Highlands", "Meadow",
                                                                             "Highlands"});
std::vector<std::string> DataGenWriteDemoCampaign(const std::string& Root);
