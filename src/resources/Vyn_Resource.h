#pragma once
// The resource loader: every game data set that is the same for every game, loaded in a menu
// stage and a game stage, the data check value, and the animation exports.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class TRender;
class TVynCursors;
class TResourceFont;
class TVynHouseDatCollection;
class TVynUnitDatCollection;
class TVynPalettes;
class TVynResourceCollection;
class TVynSprites;
class TVynTileset;
class TVynMapElements;

enum TResourceLoadState : uint8_t {
    rls_None,
    rls_Menu,
    rls_Game
};

class TResource {
public:
    using TTextEvent = std::function<void(const std::string&)>;
    using TStepEvent = std::function<void()>;

    TResource(TRender* Render, TTextEvent OnLoadingText, TStepEvent OnLoadingStep);
    ~TResource();
    TResource(const TResource&) = delete;
    TResource& operator=(const TResource&) = delete;

    void LoadMenuResources(const std::string& Locale);
    void LoadGameResources(bool AlphaShadows);
    // HouseDat CRC xor UnitDat CRC xor MapElements CRC xor Tileset CRC.
    uint32_t GetDATCRC() const;
    void StepRefresh();
    void StepCaption(const std::string& Text);

    void ExportTreeAnim();
    void ExportHouseAnim();
    void ExportUnitAnim();

    TResourceLoadState State() const { return FState; }
    TRender* Render() const { return FRender; }
    // Null until the menu stage made them.
    TVynCursors* Cursors() const { return FCursors.get(); }
    TResourceFont* Fonts() const { return FFonts.get(); }
    TVynHouseDatCollection* HouseDat() const { return FHouseDat.get(); }
    TVynUnitDatCollection* UnitDat() const { return FUnitDat.get(); }
    TVynPalettes* Palettes() const { return FPalettes.get(); }
    TVynResourceCollection* Wares() const { return FWares.get(); }
    TVynSprites* Sprites() const { return FSprites.get(); }
    TVynTileset* Tileset() const { return FTileset.get(); }
    TVynMapElements* MapElements() const { return FMapElements.get(); }

private:
    TRender* FRender;
    TResourceLoadState FState = rls_None;
    std::unique_ptr<TVynCursors> FCursors;
    std::unique_ptr<TResourceFont> FFonts;
    std::unique_ptr<TVynHouseDatCollection> FHouseDat;
    std::unique_ptr<TVynUnitDatCollection> FUnitDat;
    std::unique_ptr<TVynPalettes> FPalettes;
    std::unique_ptr<TVynResourceCollection> FWares;
    std::unique_ptr<TVynSprites> FSprites;
    std::unique_ptr<TVynTileset> FTileset;
    std::unique_ptr<TVynMapElements> FMapElements;
    TTextEvent FOnLoadingText;
    TStepEvent FOnLoadingStep;
};

extern TResource* gResource;
