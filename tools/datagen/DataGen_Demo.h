#pragma once
// The demo data pack: sensible tables that make a playable game without the older game's files.
// Every demo value lives in DataGen_DemoTable.cpp.
#include <map>
#include <string>
#include <vector>

#include "DataGen_Tables.h"
#include "DataGen_Tileset.h"
#include "Vyn_Locales.h"

TGenPattern DemoPattern();
TGenPalette DemoPalette(TVynPal Kind);
TGenMapElements DemoMapElements();

// What a demo map element is, so its pictures can be drawn to match.
enum TDemoObjKind {
    ok_Unused = -1,
    ok_Stone,
    ok_Bush,
    ok_Flower,
    ok_Stump,
    ok_Vine,
    ok_Corn,
    ok_Sapling,
    ok_Tree,
    ok_Falling
};
struct TDemoObjInfo {
    TDemoObjKind Kind;
    int Index; // position among the ids of its kind (growth stage, tree kind)
};
TDemoObjInfo DemoObjectInfo(int Id);
TGenHousesDat DemoHousesDat();
TGenUnitDat DemoUnitDat();
// The demo's one language, English.
TVynLocaleInfo DemoLocale();
// The demo English library holds every number 0..DEMO_TEXT_MAX_ID; the numbers it does not know
// yet hold the visible placeholder "[text N]".
constexpr int32_t DEMO_TEXT_MAX_ID = 2781;
// English texts of the numbers the data tables use (ware, house and unit names, descriptions).
std::map<int, std::string> DemoEnglishTexts();
// English texts of the program's screens (menus, loading, errors, the crash report).
std::map<int, std::string> DemoScreenTexts();

// Writes the demo data folder under Dir: Dir/data/gfx/<palettes>, Dir/data/defines/pattern.dat,
// mapelem.dat, houses.dat, unit.dat, Dir/data/locales.txt and Dir/data/text/text.eng.libx. Returns the files
// written. Deterministic.
std::vector<std::string> WriteDemoPack(const std::string& Dir);
