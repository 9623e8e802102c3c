/*
 * Gives the menu pages their error sound, their numbered texts and a preview of a mission for the
 * minimap. MakeMenuMinimapPreview returns the preview through its base class, so callers work with
 * the TMinimapPreview calls. ReadMission comes first: until then the getters answer with a 1 by 1
 * map, no colour and a start at 0, 0.
 */
#include "Vyn_MenuCommon.h"

#include <algorithm>

#include "Vyn_Minimap.h"
#include "Vyn_MissionScriptInfo.h"
#include "Vyn_TextLibrary.h"
#include "Vyn_UIHost.h"

void PlayMenuErrorSound() {
    UIHost().PlayFileSound(fs_Error, false, 1.0f);
}

std::string MenuText(uint16_t Id) {
    return gTextLibrary ? gTextLibrary->GetText(Id) : "";
}

namespace {

class TMenuMinimapPreview : public TMinimapPreview {
public:
    void ReadMission(const std::string& FileName) override {
        // A fresh parser for each map: nothing of the previous preview stays.
        FParser = std::make_unique<TMissionParserPreview>(false);
        // A failed load leaves size 0, which MapX and MapY raise to 1.
        if (!FParser->LoadMission(FileName)) FParser->fMapX = FParser->fMapY = 0;
    }
    // A map that could not be read has no tiles (and never a negative size).
    int32_t MapX() const override { return FParser ? std::max(FParser->fMapX, 1) : 1; }
    int32_t MapY() const override { return FParser ? std::max(FParser->fMapY, 1) : 1; }
    TMinimapTileInfo GetTileInfo(int32_t X, int32_t Y) const override {
        TMinimapTileInfo t;
        if (!FParser) return t;
        // One packed value, lowest byte first: 0x01020A05 is terrain 5, height 10, owner 2,
        // revealed.
        const uint32_t v = FParser->GetTileInfo(X, Y);
        t.TerrainID = uint8_t(v);
        t.Height = uint8_t(v >> 8);
        t.Owner = uint8_t(v >> 16);
        t.Revealed = (v >> 24) != 0;
        return t;
    }
    uint32_t PlayerColor(int32_t Player) const override {
        return FParser ? FParser->GetPlayerCenter(Player).Color : 0;
    }
    TVynPoint PlayerStart(int32_t Player) const override {
        return FParser ? FParser->GetPlayerCenter(Player).StartingLoc : TVynPoint{0, 0};
    }

private:
    std::unique_ptr<TMissionParserPreview> FParser;
};

} // namespace

std::unique_ptr<TMinimapPreview> MakeMenuMinimapPreview() {
    return std::make_unique<TMenuMinimapPreview>();
}
