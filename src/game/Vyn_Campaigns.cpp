/*
 * Finds campaigns on disk, loads their description, texts and picture, and keeps the player's
 * progress. ScanFolder hands each folder with an info.cmp to AddCampaign, which lists the campaign
 * only after LoadFromPath has finished. Progress entries are matched to loaded campaigns by short
 * title, so LoadProgress has an effect only after the scan. Both loaded progress and a won map go
 * through SetUnlockedMaps, which holds the limits.
 */
#include "Vyn_Campaigns.h"

#include <algorithm>
#include <filesystem>

#include "Vyn_Defaults.h"
#include "Vyn_Errors.h"
#include "Vyn_Log.h"
#include "Vyn_Math.h"
#include "Vyn_Paths.h"
#include "Vyn_Resource.h"
#include "Vyn_ResourceSprites.h"
#include "Vyn_Stream.h"
#include "Vyn_TextLibrary.h"

namespace {

bool SameTextNoCase(const std::string& A, const std::string& B) {
    // The sizes are compared first because std::equal reads as many characters of B as A has. The
    // cast to uint8_t keeps characters above 127 from reaching tolower as negative values.
    return A.size() == B.size() && std::equal(A.begin(), A.end(), B.begin(), [](char a, char b) {
               return std::tolower(uint8_t(a)) == std::tolower(uint8_t(b));
           });
}

// The map number from 1 with at least two digits.
std::string MapNumber(int32_t Index) {
    // Index 0 gives "01" and 9 gives "10". The sum is made in 64 bits so that the highest index
    // does not overflow.
    std::string n = std::to_string(int64_t(Index) + 1);
    return n.size() < 2 ? "0" + n : n;
}

// The older game's texts place the number with "%d".
std::string FormatNumber(const std::string& Fmt, int64_t N) {
    // Only the first "%d" is replaced, as plain text, so other percent signs in a campaign's text
    // have no effect.
    const size_t at = Fmt.find("%d");
    if (at == std::string::npos) return Fmt;
    return Fmt.substr(0, at) + std::to_string(N) + Fmt.substr(at + 2);
}

std::string Text(uint16_t Index) {
    return gTextLibrary ? gTextLibrary->GetText(Index) : "";
}

} // namespace

void TVynCampaign::LoadFromFile(const std::string& FileName) {
    if (!FileExists(FileName)) return;
    TVynMemoryStream s;
    s.LoadFromFile(FileName);
    const std::string title = s.ReadString();
    // The short title names the mission folders and files.
    if (!IsSafeName(title))
        throw EStreamError("Campaign short title is not a usable name: \"" + title + "\"");
    const uint8_t count = s.ReadByte();
    // Everything is read into locals first; the members are set only after the last read, so an
    // exception leaves the campaign as it was.
    std::vector<TCampaignMapInfo> maps(count);
    for (TCampaignMapInfo& m : maps) {
        m.Flag = s.ReadPoint();
        m.NodeCount = s.ReadByte();
        // Tested before the loop below, which would otherwise write past the fixed Nodes array.
        if (m.NodeCount > CAMPAIGN_MAX_NODES)
            throw EStreamError("Campaign map has " + std::to_string(m.NodeCount) + " route nodes, at most " +
                               std::to_string(CAMPAIGN_MAX_NODES) + " are allowed");
        for (int i = 0; i < m.NodeCount; i++) m.Nodes[i] = s.ReadPoint();
        m.TextPos = s.ReadByte();
    }
    ShortTitle = title;
    MapCount = count;
    Maps = std::move(maps);
}

void TVynCampaign::LoadFromPath(const std::string& APath) {
    Path = APath;
    LoadFromFile(Path + "info.cmp");
    // The campaign's texts lie in one block from this number on: the title first, the mission
    // title pattern at 1, the briefings from 10.
    if (gTextLibrary)
        FirstTextIndex = CheckedCast<uint16_t>(gTextLibrary->AppendCampaign(Path + "text.%s.libx"));

    // The fallback, kept when there are no resources or the campaign brings no picture.
    BackGroundPic = MakePic(rx_GUIMainH, 0);
    if (gResource && gResource->Sprites()) {
        TVynSpritePack& pack = gResource->Sprites()->GetSpritePack(rx_GUIMainH);
        // The campaign's sprites go behind those already in the pack. With a Count of 50 they
        // start at 50, and sprite 50 becomes the background if Count has grown after reading.
        const int32_t first = pack.RXData().Count;
        pack.ReadRXX(Path + "images.rxx", first);
        if (pack.RXData().Count > first) {
            pack.CreateTextures(gResource->Render(), false, first);
            BackGroundPic = MakePic(rx_GUIMainH, CheckedCast<uint16_t>(first));
        }
    }
    if (SW_UNLOCK_ALL_CAMPAIGN_MAPS) UnlockedMaps = MapCount;
}

uint16_t TVynCampaign::TextIndex(int32_t Offset) const {
    return CheckedCast<uint16_t>(int32_t(FirstTextIndex) + Offset);
}

std::string TVynCampaign::GetCampaignTitle() const {
    return Text(FirstTextIndex);
}

std::string TVynCampaign::GetMissionTitle(int32_t Index) const {
    // Index counts from 0 but the player sees numbers from 1: "Mission %d" with index 0 becomes
    // "Mission 1".
    return FormatNumber(Text(TextIndex(1)), int64_t(Index) + 1);
}

std::string TVynCampaign::GetMissionBriefing(int32_t Index) const {
    // Index 2 reads the text 12 places after the campaign title.
    return Text(TextIndex(CheckedAdd<int32_t>(10, Index)));
}

std::string TVynCampaign::MissionBase(int32_t Index) const {
    // The folder and the files in it share one name: short title "ABC" and index 0 give
    // "ABC01/ABC01" below Path, to which the callers add the ending.
    const std::string name = ShortTitle + MapNumber(Index);
    return Path + name + "/" + name;
}

std::string TVynCampaign::GetMissionFile(int32_t Index) const {
    return MissionBase(Index) + ".dat";
}

std::string TVynCampaign::GetBriefingAudioFile(int32_t Index, const std::string& Locale) const {
    return MissionBase(Index) + "." + Locale + ".mp3";
}

void TVynCampaign::SetUnlockedMaps(int32_t N) {
    // Without this test the limit would be -1, which becomes 255 when stored in a byte.
    if (MapCount == 0) return; // no last map to limit to
    // With 20 maps and UnlockedMaps at 3, a call with 2 keeps 3 and a call with 25 gives 19.
    UnlockedMaps = uint8_t(std::min<int32_t>(std::max<int32_t>(N, UnlockedMaps), MapCount - 1));
}

void TVynCampaignsCollection::ScanFolder(const std::string& Folder) {
    namespace fs = std::filesystem;
    if (!DirectoryExists(Folder)) return;
    std::string root = Folder;
    if (root.back() != '/') root += '/';
    std::error_code ec;
    // With the error code passed in, a folder that cannot be opened gives an empty loop instead of
    // an exception.
    for (const fs::directory_entry& e : fs::directory_iterator(root, ec)) {
        std::error_code ec2;
        if (!e.is_directory(ec2)) continue;
        const std::string path = root + e.path().filename().string() + "/";
        if (!FileExists(path + "info.cmp")) continue;
        // Caught inside the loop, so one damaged campaign does not keep the folders after it from
        // loading.
        try {
            AddCampaign(path);
        } catch (const EGameError& err) {
            LogLine("Campaign " + path + " skipped: " + err.what());
        }
    }
}

void TVynCampaignsCollection::AddCampaign(const std::string& APath) {
    auto c = std::make_unique<TVynCampaign>();
    c->LoadFromPath(APath);
    // The list holds pointers, so a TVynCampaign handed out earlier, such as ActiveCampaign, stays
    // at its address when the list grows.
    FList.push_back(std::move(c));
}

TVynCampaign* TVynCampaignsCollection::GetCampaign(int32_t Index) const {
    VYN_ASSERT(Index >= 0 && Index < GetCount(), "Campaign index out of range");
    return FList[size_t(Index)].get();
}

TVynCampaign* TVynCampaignsCollection::CampaignByTitle(const std::string& Title) const {
    TVynCampaign* found = nullptr;
    for (const auto& c : FList)
        if (SameTextNoCase(c->ShortTitle, Title)) found = c.get();
    return found;
}

void TVynCampaignsCollection::SetActive(TVynCampaign* Campaign, uint8_t Map) {
    // The pointer is borrowed: it must point to a campaign that outlives its time as the active
    // one. Null means no campaign is active, and UnlockNextMap then does nothing.
    ActiveCampaign = Campaign;
    ActiveCampaignMap = Map;
}

void TVynCampaignsCollection::UnlockNextMap() {
    // Winning map 2, counted from 0, asks for map 3. Replaying an early map changes nothing, and
    // the last map asks for one too many, which SetUnlockedMaps cuts off.
    if (ActiveCampaign) ActiveCampaign->SetUnlockedMaps(int32_t(ActiveCampaignMap) + 1);
}

void TVynCampaignsCollection::LoadProgress(const std::string& FileName) {
    if (!FileExists(FileName)) return;
    struct TEntry {
        std::string Title;
        uint8_t Unlocked;
    };
    std::vector<TEntry> entries;
    try {
        TVynMemoryStream s;
        s.LoadFromFile(FileName);
        if (s.ReadInteger() != CAMPAIGN_PROGRESS_MAGIC) {
            LogLine("Campaigns.dat is not a progress file, ignored");
            return;
        }
        const int32_t count = s.ReadCount(2 + 1);
        for (int32_t i = 0; i < count; i++) {
            TEntry e;
            e.Title = s.ReadString();
            e.Unlocked = s.ReadByte();
            entries.push_back(std::move(e));
        }
    } catch (const EGameError& err) {
        // Half a file would unlock some campaigns and not others: take none of it.
        LogLine("Campaigns.dat is damaged, progress ignored: " + std::string(err.what()));
        return;
    }
    // Entries for campaigns that are not loaded are passed over. A value beyond the campaign's
    // present last map is cut down to it.
    for (const TEntry& e : entries)
        if (TVynCampaign* c = CampaignByTitle(e.Title)) c->SetUnlockedMaps(e.Unlocked);
}

void TVynCampaignsCollection::SaveProgress(const std::string& FileName) const {
    TVynMemoryStream s;
    // The order must match LoadProgress: the magic number, the count, then a title and a byte for
    // each campaign.
    s.WriteInteger(CAMPAIGN_PROGRESS_MAGIC);
    s.WriteInteger(CheckedCast<int32_t>(FList.size()));
    for (const auto& c : FList) {
        s.WriteString(c->ShortTitle);
        s.WriteByte(c->UnlockedMaps);
    }
    WriteFileAtomicInFolder(FileName, s.Memory(), size_t(s.Size()));
    LogLine("Campaigns.dat saved");
}
