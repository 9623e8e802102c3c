#pragma once
// The campaigns found under "Campaigns/", which map of which one is being played, and the
// player's progress through them, kept in "Saves/Campaigns.dat".
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Vyn_Points.h"

constexpr int32_t CAMPAIGN_MAX_NODES = 20;
// The first value of the progress file.
constexpr int32_t CAMPAIGN_PROGRESS_MAGIC = 65261;

struct TCampaignMapInfo {
    TVynPoint Flag;                           // the map's flag on the campaign picture
    uint8_t NodeCount = 0;                    // 0..20
    TVynPoint Nodes[CAMPAIGN_MAX_NODES] = {}; // the route dots leading to the flag
    uint8_t TextPos = 0;                      // where the campaign screen places the briefing
};

class TVynCampaign {
public:
    TVynCampaign() = default;

    // Reads info.cmp; nothing when it does not exist. A damaged file (short, more than 20 nodes,
    // a short title that is no safe name) raises EStreamError and changes nothing.
    void LoadFromFile(const std::string& FileName);
    // Path ends in '/': the description, the texts and the picture of the campaign in it.
    void LoadFromPath(const std::string& APath);

    std::string GetCampaignTitle() const;
    std::string GetMissionTitle(int32_t Index) const;
    std::string GetMissionBriefing(int32_t Index) const;
    std::string GetMissionFile(int32_t Index) const;
    std::string GetBriefingAudioFile(int32_t Index, const std::string& Locale) const;
    // Progress never goes back and never beyond the last map.
    void SetUnlockedMaps(int32_t N);

    std::string Path; // the campaign folder with a trailing '/'
    uint16_t FirstTextIndex = 0;
    uint8_t UnlockedMaps = 0; // the last unlocked map, from 0: the first map is always open
    std::string ShortTitle;
    TVynPic BackGroundPic{rx_GUIMainH, 0};
    uint8_t MapCount = 0;
    std::vector<TCampaignMapInfo> Maps;

private:
    std::string MissionBase(int32_t Index) const; // Path + short title + number + "/" + short title + number
    uint16_t TextIndex(int32_t Offset) const;
};

class TVynCampaignsCollection {
public:
    TVynCampaignsCollection() = default;
    TVynCampaignsCollection(const TVynCampaignsCollection&) = delete;
    TVynCampaignsCollection& operator=(const TVynCampaignsCollection&) = delete;

    // Every subfolder holding "info.cmp" is a campaign, in the order the file system lists them.
    // A campaign whose description is damaged is left out with a log line.
    void ScanFolder(const std::string& Folder);
    void AddCampaign(const std::string& APath);
    TVynCampaign* GetCampaign(int32_t Index) const;
    int32_t GetCount() const { return int32_t(FList.size()); }
    // The last campaign with this short title, ignoring case; null when there is none.
    TVynCampaign* CampaignByTitle(const std::string& Title) const;
    void SetActive(TVynCampaign* Campaign, uint8_t Map);
    void UnlockNextMap();
    // A missing file is no progress; a foreign or damaged one is ignored whole, with a log line.
    void LoadProgress(const std::string& FileName);
    // Written through a temporary file and a rename, so a failed save keeps the last good one.
    void SaveProgress(const std::string& FileName) const;

    TVynCampaign* ActiveCampaign = nullptr;
    uint8_t ActiveCampaignMap = 0;

private:
    std::vector<std::unique_ptr<TVynCampaign>> FList;
};
