/*
 * Loads the game's resources in two stages and exports sprite animations as bitmaps.
 * LoadMenuResources builds the collections and must run before LoadGameResources, which adds the
 * game sprites to the same FSprites; FState records the stage reached. Sprite pixels are
 * temporary: whatever reads them, such as cursors, tile colours and the exports, has to run
 * between loading a sprite set and ClearTemp. The exports turn animation steps into sprite numbers
 * and leave the refusal of empty or out-of-range ones to ExportSprite.
 */
#include "Vyn_Resource.h"

#include <cstdio>

#include "Vyn_Defaults.h"
#include "Vyn_Errors.h"
#include "Vyn_Images.h"
#include "Vyn_Log.h"
#include "Vyn_Paths.h"
#include "Vyn_Render.h"
#include "Vyn_ResourceCursors.h"
#include "Vyn_ResourceFont.h"
#include "Vyn_ResourceHouse.h"
#include "Vyn_ResourceMapElements.h"
#include "Vyn_ResourcePalettes.h"
#include "Vyn_ResourceSprites.h"
#include "Vyn_ResourceTileset.h"
#include "Vyn_ResourceUnit.h"
#include "Vyn_ResourceWares.h"

TResource* gResource = nullptr;

TResource::TResource(TRender* Render, TTextEvent OnLoadingText, TStepEvent OnLoadingStep)
    : FRender(Render), FOnLoadingText(std::move(OnLoadingText)), FOnLoadingStep(std::move(OnLoadingStep)) {
    LogLine("Resource loading state - None");
}

// The explicit resets fix the order of release whatever order the members are declared in. Parts
// whose stage was never run are null, and resetting them does nothing.
TResource::~TResource() {
    FCursors.reset();
    FHouseDat.reset();
    FMapElements.reset();
    FPalettes.reset();
    FFonts.reset();
    FWares.reset();
    FSprites.reset();
    FTileset.reset();
    FUnitDat.reset();
}

// The callbacks are optional; without one the step passes silently.
void TResource::StepRefresh() {
    if (FOnLoadingStep) FOnLoadingStep();
}

void TResource::StepCaption(const std::string& Text) {
    if (FOnLoadingText) FOnLoadingText(Text);
}

// The order matters: fonts take the palettes, cursors take the GUI sprites, and the tile colours
// need both the tileset object and the sprite pixels. Problems with palettes, tileset or map
// elements are logged and loading goes on.
void TResource::LoadMenuResources(const std::string& Locale) {
    // Only a build or run with graphics insists on a renderer; with SW_NO_GRAPHICS a null FRender
    // is passed on.
    if (!SW_NO_GRAPHICS)
        VYN_ASSERT(FRender, "fRenderSetup should be init before ReadGFX to be able access OpenGL");

    StepCaption("Reading palettes ...");
    FPalettes = std::make_unique<TVynPalettes>();
    FPalettes->LoadPalettes();
    for (const auto& w : FPalettes->Warnings) LogLine(w);
    LogLineDoneFail("Reading palettes", FPalettes->Warnings.empty());

    // Both lambdas hold this, so the sprites must not call them after this object is gone.
    FSprites = std::make_unique<TVynSprites>(
        FRender, [this](const std::string& T) { StepCaption(T); }, [this] { StepRefresh(); });
    FCursors = std::make_unique<TVynCursors>();
    FSprites->LoadMenuSprites();
    FCursors->MakeCursors(FSprites->GetSpritePack(rx_GUI));
    FCursors->SetCursor(kc_Default);

    StepCaption("Reading fonts ...");
    FFonts = std::make_unique<TResourceFont>(FRender, FPalettes.get());
    FFonts->LoadFonts(Locale);
    LogLine("Read fonts is done");

    FTileset = std::make_unique<TVynTileset>(ExePath("data\\defines\\pattern.dat"));
    LogLineDoneFail("Reading tileset", FTileset->Loaded());
    std::vector<TRGB> colors;
    FSprites->GetSpritePack(rx_Tileset).GetAverageColors(uint8_t(TILESET_COLOR_COUNT), colors);
    // Cleared first, because the loop stops at the shorter of the two lists and entries past it
    // would otherwise be left unset.
    FTileset->TileColor = {};
    for (size_t i = 0; i < colors.size() && i < FTileset->TileColor.size(); i++)
        FTileset->TileColor[i] = colors[i];

    FMapElements = std::make_unique<TVynMapElements>();
    LogLineDoneFail("Reading map elements",
                    FMapElements->LoadFromFile(ExePath("data\\defines\\mapelem.dat")));

    // Cursors and tile colours are made: the pixels are no longer needed.
    FSprites->ClearTemp();

    FWares = std::make_unique<TVynResourceCollection>();
    FHouseDat = std::make_unique<TVynHouseDatCollection>();
    FUnitDat = std::make_unique<TVynUnitDatCollection>();

    StepRefresh();
    LogLine("ReadGFX is done");
    // Set last, and also when the game stage had been reached before, so that the next
    // LoadGameResources loads its sprites again.
    FState = rls_Menu;
    LogLine("Resource loading state - Menu");
}

// Calling it again with the same AlphaShadows in the game state loads nothing; a changed flag
// reloads the sprites.
void TResource::LoadGameResources(bool AlphaShadows) {
    VYN_ASSERT(FRender, "fRender inits OpenGL and we need OpenGL to make textures");
    VYN_ASSERT(FSprites, "The menu resources must be loaded first");
    // A menu stage makes new, empty sprite sets, so the state alone says whether they are loaded.
    if (FState != rls_Game || AlphaShadows != FSprites->GameAlphaShadows()) {
        FSprites->LoadGameSprites(AlphaShadows);
        FSprites->ClearTemp();
    }
    FState = rls_Game;
    LogLine("Resource loading state - Game");
}

// Combined by exclusive or, so the order of the parts has no effect. A part not loaded yet adds
// nothing, and the result covers all four only after LoadMenuResources.
uint32_t TResource::GetDATCRC() const {
    uint32_t crc = 0;
    if (FHouseDat) crc ^= FHouseDat->CRC;
    if (FUnitDat) crc ^= FUnitDat->CRC;
    if (FMapElements) crc ^= FMapElements->CRC;
    if (FTileset) crc ^= FTileset->CRC;
    return crc;
}

// Writes sprite Index of the set as a 24-bit bitmap; false for an empty sprite.
static bool ExportSprite(const TRXData& D, int32_t Index, const std::string& FileName) {
    // Sprites are numbered from 1, so an animation step of -1, which callers turn into 0, is
    // refused here.
    if (Index < 1 || Index >= D.Count) return false;
    const size_t i = size_t(Index);
    const size_t px = size_t(D.Size[i].X) * D.Size[i].Y;
    // Also refuses a sprite whose pixels are not in memory, for instance after ClearTemp.
    if (px == 0 || D.RGBA[i].size() != px) return false;
    const size_t slash = FileName.find_last_of('/');
    // Reached only for a sprite with pixels, so an animation without any leaves no empty folder
    // behind.
    ForceDirectories(FileName.substr(0, slash));
    SaveBMP(FileName, TVynBitmap{D.Size[i].X, D.Size[i].Y, D.RGBA[i]});
    return true;
}

// A name from the text library as a folder name; the number when it would not be safe.
static std::string FolderName(const std::string& Name, int Number) {
    return IsSafeName(Name, 64) ? Name : std::to_string(Number);
}

// At least two digits, so that file names sort in step order: 7 gives "07", 123 stays "123".
static std::string Two(int N) {
    char b[16];
    snprintf(b, sizeof(b), "%.2d", N);
    return b;
}

// Names files by the position k in ValidToObject, not by the map object's own number.
void TResource::ExportTreeAnim() {
    VYN_ASSERT(FSprites && FMapElements, "The menu resources must be loaded first");
    FSprites->LoadSprites(rx_Trees, false);
    const TRXData& d = FSprites->GetSpritePack(rx_Trees).RXData();
    for (int k = 0; k < FMapElements->ValidCount; k++) {
        const TVynAnimation& a = gMapElem[FMapElements->ValidToObject[k]].Anim;
        for (int s = 1; s <= a.Count; s++) {
            // Steps count sprites from 0 and sprite numbers from 1. For k = 4 and s = 2, a step
            // value of 17 writes sprite 18 as 004_02.bmp.
            if (a.Step[s - 1] == -1) continue;
            char name[32];
            snprintf(name, sizeof(name), "%.3d_%.2d", k, s);
            ExportSprite(d, a.Step[s - 1] + 1, ExePath("Export\\TreeAnim\\") + name + ".bmp");
        }
    }
    // Has to come last: d refers to the sprite pack whose pixels the loop was reading.
    FSprites->ClearTemp();
}

void TResource::ExportHouseAnim() {
    VYN_ASSERT(FSprites, "The menu resources must be loaded first");
    FSprites->LoadSprites(rx_Houses, false);
    const TRXData& d = FSprites->GetSpritePack(rx_Houses).RXData();
    // A separate collection, so the export neither needs nor changes FHouseDat.
    TVynHouseDatCollection houses;
    for (int h = 0; h < HOUSE_KIND_COUNT; h++) {
        const TVynHouseDatClass& hd = houses.GetHouseDat(THouseKind(h));
        const std::string name = FolderName(hd.DisplayName(), h);
        for (int act = 0; act <= 10; act++) {
            const TVynAnimation& a = hd.Dat.Animations[act];
            for (int s = 1; s <= a.Count; s++)
                ExportSprite(d, a.Step[s - 1] + 1,
                             ExePath("Export\\HouseAnim\\") + name + "_" +
                                 FolderName(HouseActivityNames[act], act) + "/_" + Two(s) + ".bmp");
        }
    }
    // The beasts' animations come from BeastAnimation rather than the house's Animations, so they
    // get their own pass: 5 beasts at 3 ages per stable. Beast 2 at age 3, step 1, becomes
    // 02/_3_01.bmp in a folder whose name starts with an underscore.
    for (THouseKind h : {hk_SwineStable, hk_HorseStable}) {
        const std::string name = FolderName(houses.GetHouseDat(h).DisplayName(), h);
        for (int beast = 1; beast <= 5; beast++)
            for (int age = 1; age <= 3; age++) {
                const TVynAnimation a = houses.BeastAnimation(h, beast, age);
                for (int s = 1; s <= a.Count; s++)
                    ExportSprite(d, a.Step[s - 1] + 1,
                                 ExePath("Export\\HouseAnim\\_") + name + "/" + Two(beast) + "/_" +
                                     std::to_string(age) + "_" + Two(s) + ".bmp");
            }
    }
    FSprites->ClearTemp();
}

// Works in two passes: the serf's animations are written by action and direction, then each sprite
// that no unit animation or carried ware refers to goes to _Unused under its number.
void TResource::ExportUnitAnim() {
    VYN_ASSERT(FSprites, "The menu resources must be loaded first");
    FSprites->LoadSprites(rx_Units, false);
    const TRXData& d = FSprites->GetSpritePack(rx_Units).RXData();
    // Created when the menu stage has not made it, and kept afterwards.
    if (!FUnitDat) FUnitDat = std::make_unique<TVynUnitDatCollection>();
    const TVynUnitDatClass& serf = FUnitDat->GetUnitDat(uk_Serf);
    const std::string serfName = FolderName(serf.DisplayName(), uk_Serf);
    // Actions run from ua_Walk, so the name table is indexed by act - ua_Walk; directions count
    // from 1 here but from 0 in the tables read below.
    for (int act = ua_Walk; act <= ua_Unknown; act++)
        for (int dir = 1; dir <= UNIT_DIRS; dir++) {
            const TVynAnimation a = serf.ActionAnimation(uint8_t(act), dir);
            for (int s = 1; s <= a.Count; s++)
                ExportSprite(d, a.Step[s - 1] + 1,
                             ExePath("Export\\UnitAnim\\") + serfName + "/" +
                                 FolderName(UnitActionNames[act - ua_Walk], act) + "/Dir" +
                                 std::to_string(dir) + "_" + Two(s) + ".bmp");
        }
    // One flag per sprite number. The max keeps a negative Count from turning into a huge size.
    std::vector<bool> used(size_t(std::max(d.Count, 0)) + 1, false);
    auto mark = [&](const TVynAnimation& a) {
        for (int s = 0; s < a.Count; s++) {
            // A step of -1 marks slot 0, which does no harm because the final loop starts at 1;
            // numbers beyond the set are ignored.
            const int idx = a.Step[s] + 1;
            if (idx >= 0 && size_t(idx) < used.size()) used[size_t(idx)] = true;
        }
    };
    for (int u = 0; u < UNIT_KIND_COUNT; u++)
        for (int act = 0; act < UNIT_ANIM_KINDS; act++)
            for (int dir = 0; dir < UNIT_DIRS; dir++)
                mark(FUnitDat->GetUnitDat(TUnitKind(u)).Animations[act][dir]);
    // Carried wares are kept in SerfCarry, outside the units' Animations; without this pass their
    // sprites would be exported as unused.
    for (int w = 0; w < SERF_CARRY_WARES; w++)
        for (int dir = 0; dir < UNIT_DIRS; dir++) mark(FUnitDat->SerfCarry[w][dir]);
    // Empty sprites are unmarked too, but ExportSprite skips them.
    for (int32_t i = 1; i < d.Count; i++) {
        if (used[size_t(i)]) continue;
        char name[32];
        snprintf(name, sizeof(name), "_%.4d", i);
        ExportSprite(d, i, ExePath("Export\\UnitAnim\\_Unused\\") + name + ".bmp");
    }
    FSprites->ClearTemp();
}
