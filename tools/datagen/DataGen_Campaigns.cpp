#include "DataGen_Campaigns.h"

#include <algorithm>
#include <filesystem>
#include <map>

#include "DataGen_Common.h"
#include "DataGen_Texts.h"
#include "Vyn_Errors.h"
#include "Vyn_Stream.h"

namespace {

std::string MapNumber(size_t Index) {
    std::string n = std::to_string(Index + 1);
    return n.size() < 2 ? "0" + n : n;
}

} // namespace

std::vector<uint8_t> CampaignInfoBytes(const TGenCampaign& C) {
    if (C.Maps.size() > 255) throw EGameError("A campaign holds at most 255 maps");
    TVynMemoryStream s;
    s.WriteString(C.ShortTitle);
    s.WriteByte(uint8_t(C.Maps.size()));
    for (const TGenCampaignMap& m : C.Maps) {
        s.WriteWord(m.FlagX);
        s.WriteWord(m.FlagY);
        if (m.Nodes.size() > 255) throw EGameError("A campaign map holds at most 255 nodes");
        s.WriteByte(uint8_t(C.NodeCountOverride >= 0 ? C.NodeCountOverride : int32_t(m.Nodes.size())));
        for (const auto& [x, y] : m.Nodes) {
            s.WriteWord(x);
            s.WriteWord(y);
        }
        s.WriteByte(m.TextPos);
    }
    return s.Bytes();
}

std::vector<uint8_t> CampaignProgressBytes(const std::vector<TGenCampaignProgress>& Entries, int32_t Magic) {
    TVynMemoryStream s;
    s.WriteInteger(Magic);
    s.WriteInteger(int32_t(Entries.size()));
    for (const TGenCampaignProgress& e : Entries) {
        s.WriteString(e.ShortTitle);
        s.WriteByte(e.UnlockedMaps);
    }
    return s.Bytes();
}

std::vector<std::string> DataGenWriteCampaign(const std::string& Root, const TGenCampaign& C) {
    namespace fs = std::filesystem;
    TDataWriter w(Root);
    const std::string dir = "Campaigns/" + (C.Folder.empty() ? C.ShortTitle : C.Folder) + "/";
    w.Save(dir + "info.cmp", CampaignInfoBytes(C));

    std::map<int32_t, std::string> texts = {{GEN_CAMPAIGN_TITLE_TEXT, C.Title},
                                            {GEN_CAMPAIGN_MAP_TITLE_TEXT, C.MapTitleFormat}};
    for (size_t i = 0; i < C.Maps.size(); i++)
        texts[GEN_CAMPAIGN_BRIEFING_TEXT + int32_t(i)] = C.Maps[i].Briefing;
    WriteLibxFile(w.Root + dir + "text.eng.libx", texts, -1, "// Qor Vantor campaign texts");
    w.Written.push_back(dir + "text.eng.libx");
    if (!C.Pictures.empty()) w.Save(dir + "images.rxx", RXXBytes(C.Pictures));

    for (size_t i = 0; i < C.Maps.size(); i++) {
        const std::string& src = C.Maps[i].Mission;
        if (src.empty()) continue;
        const fs::path from = fs::path(w.Root) / "Maps" / src;
        std::error_code ec;
        if (!fs::is_directory(from, ec)) continue;
        // Every file of the mission (script, map, texts, events, description), in name order so
        // the list written is the same on every run; the info cache is the map list's own.
        std::vector<std::string> files;
        for (const fs::directory_entry& e : fs::directory_iterator(from, ec)) {
            const std::string f = e.path().filename().string();
            if (e.is_regular_file() && f.rfind(src + ".", 0) == 0 && f != src + ".mi") files.push_back(f);
        }
        std::sort(files.begin(), files.end());
        const std::string name = C.ShortTitle + MapNumber(i);
        for (const std::string& f : files) {
            const std::string rel = dir + name + "/" + name + f.substr(src.size());
            fs::create_directories(fs::path(w.Root + rel).parent_path());
            fs::copy_file(from / f, w.Root + rel, fs::copy_options::overwrite_existing, ec);
            if (ec) throw EGameError("Cannot copy " + (from / f).string() + ": " + ec.message());
            w.Written.push_back(rel);
        }
    }
    return w.Written;
}

namespace {

// A painted land of meadows and hills with a river, the backdrop of the campaign screen.
TGenSprite DemoCampaignPicture() {
    const uint16_t w = 512, h = 384;
    TGenSprite s = SolidSprite(w, h, 0xFF6FA8C8); // the sea, $AABBGGRR
    for (int32_t y = 0; y < h; y++)
        for (int32_t x = 0; x < w; x++) {
            const int32_t dx = x - 256, dy = y - 200;
            if (dx * dx / 4 + dy * dy > 170 * 170 / 2) continue;            // outside the island
            uint32_t c = ((x / 16 + y / 16) % 2) ? 0xFF3C9A5A : 0xFF43A864; // fields
            if (x > 300 && y < 200 && (x - 300) * (x - 300) + (y - 120) * (y - 120) < 60 * 60)
                c = 0xFF5A7A8A; // hills
            const int32_t river = 256 + (y - 200) / 3;
            if (x >= river - 4 && x <= river + 4) c = 0xFFC08040;
            s.RGBA[size_t(y) * w + size_t(x)] = c;
        }
    return s;
}

} // namespace

TGenCampaign DataGenDemoCampaign(const std::vector<std::string>& Missions) {
    TGenCampaign c;
    c.Folder = "Demo";
    c.ShortTitle = "DMO";
    c.Title = "The Demo Valley";
    c.MapTitleFormat = "Mission %d";
    static const char* const briefings[] = {"Settle the highlands: build a store, a school and a barracks.",
                                            "Lead your soldiers across the meadow and defeat the rival army.",
                                            "Return to the highlands and hold them against every rival."};
    for (size_t i = 0; i < Missions.size(); i++) {
        TGenCampaignMap m;
        m.FlagX = uint16_t(100 + 150 * i); // on the 512 x 384 picture
        m.FlagY = uint16_t(280 - 70 * i);
        for (uint16_t k = 1; i > 0 && k <= 3; k++) // the route from the previous flag
            m.Nodes.push_back({uint16_t(m.FlagX - 40 * k), uint16_t(m.FlagY + 15 * k)});
        m.TextPos = uint8_t(i % 2);
        m.Mission = Missions[i];
        m.Briefing = i < 3 ? briefings[i] : "Win the mission.";
        c.Maps.push_back(m);
    }
    c.Pictures = {DemoCampaignPicture(), SolidSprite(12, 16, 0xFF2020D0, 255),
                  SolidSprite(12, 16, 0xFF808080)};
    return c;
}

std::vector<std::string> DataGenWriteDemoCampaign(const std::string& Root) {
    return DataGenWriteCampaign(Root, DataGenDemoCampaign());
}
