// The map editor page: a new map of a chosen size, or a single-player or multiplayer map opened
// in the map editor, chosen from a sorted list with its preview.
#include <string>

#include "Vyn_CommonUtils.h"
#include "Vyn_Errors.h"
#include "Vyn_GameApp.h"
#include "Vyn_InterfaceMainMenu.h"
#include "Vyn_Maps.h"
#include "Vyn_MenuCommon.h"
#include "Vyn_Minimap.h"
#include "Vyn_MinimapSources.h"
#include "editor/Vyn_InterfaceMapEditor.h"

namespace {

// Holds a collection's lock for the length of a scope. The destructor unlocks, so the lock is
// released even if an exception leaves the block. Only a reference is kept, so the collection must
// outlive the guard.
struct TMapsLock {
    explicit TMapsLock(const TVynMapsCollection& M) : FMaps(M) { FMaps.Lock(); }
    ~TMapsLock() { FMaps.Unlock(); }
    const TVynMapsCollection& FMaps;
};

// The sizes a new map may have: 32 to 256 tiles in steps of 16.
constexpr int32_t MAPED_SIZE_MIN = 32;
constexpr int32_t MAPED_SIZE_STEP = 16;
// Both ends count: (256 - 32) / 16 + 1 = 15, so the last index, 14, gives 32 + 16 * 14 = 256.
constexpr int32_t MAPED_SIZE_COUNT = 15;

// The name of the map a row of the list shows, "" when the row or the map is gone.
std::string RowMapName(const TVynColumnListBox* List, int32_t Row, const TVynMapsCollection& Maps) {
    if (Row < 0 || Row >= List->RowCount) return "";
    const TVynListRow row = List->GetRow(Row);
    // A row can outlast the map it was made from, so its caption counts only while the collection
    // still resolves the row to an index.
    return IndexOfRow(row, Maps) >= 0 ? row.Cells[0].Caption : "";
}

// An item's position encodes its size, and MapEditorStart turns ItemIndex back into tiles with the
// same formula. Preselected index 2 means 32 + 16 * 2 = 64.
TVynRadioGroup* NewSizeRadio(TVynPanel* Panel, int32_t Left) {
    auto* r = new TVynRadioGroup(Panel, Left, 52, 88, 332, fnt_Metal);
    for (int32_t k = 0; k < MAPED_SIZE_COUNT; k++) r->Items.push_back(std::to_string(MAPED_SIZE_MIN + MAPED_SIZE_STEP * k));
    r->ItemIndex = 2;
    return r;
}

} // namespace

void TVynMainMenuInterface::CreateMapEdPage() {
    PanelMapEd = NewPage();

    auto* create = new TVynPanel(PanelMapEd, 80, 160, 200, 440);
    create->Anchors = {akLeft};
    new TVynLabel(create, 6, 0, 188, 20, MenuText(1701), fnt_Outline, ta_Left);
    new TVynBevel(create, 0, 20, 200, 370);
    new TVynLabel(create, 8, 27, 88, 20, MenuText(1702), fnt_Outline, ta_Left);
    new TVynLabel(create, 108, 27, 88, 20, MenuText(1703), fnt_Outline, ta_Left);
    RadioMapEdSizeX = NewSizeRadio(create, 10);
    RadioMapEdSizeY = NewSizeRadio(create, 110);
    ButtonMapEdCreate = new TVynButton(create, 0, 400, 200, 30, MenuText(1704), bb_Menu);
    // The create button, the load button and a double click in the list share MapEditorStart,
    // which tells the first from the others by Sender.
    ButtonMapEdCreate->OnClick = [this](TVynControl* S) { MapEditorStart(S); };

    auto* open = new TVynPanel(PanelMapEd, 300, 160, 620, 500);
    open->Anchors = {akLeft};
    new TVynLabel(open, 6, 0, 288, 20, MenuText(1705), fnt_Outline, ta_Left);
    new TVynBevel(open, 0, 20, 300, 50);
    RadioMapEdKind = new TVynRadioGroup(open, 8, 28, 286, 40, fnt_Grey);
    // The order matters: index 1 is read as multiplayer wherever the kind is tested, and index 0
    // as single-player.
    RadioMapEdKind->Items = {MenuText(1825), MenuText(1824)};
    RadioMapEdKind->ItemIndex = 0;
    RadioMapEdKind->OnChange = [this](TVynControl*) { MapEditorRefresh(); };
    ListMapEd = new TVynColumnListBox(open, 0, 80, 440, 310, fnt_Metal, bb_Menu);
    // The three columns must keep the order of the cells built in RefreshMapEditorList and of the
    // cases in MapEditorListSort.
    ListMapEd->SetColumns(fnt_Outline, {MenuText(1693), "#", MenuText(1694)}, {0, 310, 340});
    ListMapEd->SetOnColumnClick([this](int32_t) { MapEditorListSort(); });
    ListMapEd->OnChange = [this](TVynControl*) { MapEditorListChange(); };
    ListMapEd->OnDoubleClick = [this](TVynControl* S) { MapEditorStart(S); };
    ButtonMapEdLoad = new TVynButton(open, 0, 400, 300, 30, MenuText(1706), bb_Menu);
    ButtonMapEdLoad->OnClick = [this](TVynControl* S) { MapEditorStart(S); };
    new TVynBevel(open, 448, 80, 199, 199);
    // The view sits 4 pixels inside the bevel on each side: 448 + 4 = 452, 80 + 4 = 84, and 199 -
    // 8 = 191.
    MinimapMapEd = new TVynMinimapView(open, 452, 84, 191, 191);
    MinimapMapEd->SetMinimap(MinimapSource.get());

    ButtonMapEdBack = new TVynButton(PanelMapEd, 80, 620, 220, 30, MenuText(851), bb_Menu);
    ButtonMapEdBack->Anchors = {akLeft};
    ButtonMapEdBack->OnClick = [this](TVynControl* S) { SwitchMenuPage(S); };
}

TVynMapsCollection& TVynMainMenuInterface::MapEditorMaps() const {
    return RadioMapEdKind->ItemIndex == 1 ? *MapsMP : *MapsSP;
}

// Restarts the list for the chosen kind. Both scans are stopped first, since the one for the
// previous kind may still be running. With the list emptied, MapEditorListChange finds no name, so
// it disables loading and hides the preview until a row is picked.
void TVynMainMenuInterface::MapEditorRefresh() {
    MapsSP->TerminateScan();
    MapsMP->TerminateScan();
    ListMapEd->Clear();
    SelectedMapName.clear();
    MapEditorListChange();
    MapEditorMaps().Refresh([this](TVynMapsCollection&) { RefreshMapEditorList(false); });
}

// Rebuilds all rows from the chosen collection, as a callback of both scanning and sorting. The
// scroll position is read before Clear and put back once the rows exist, so a list that grows
// during a scan does not jump.
void TVynMainMenuInterface::RefreshMapEditorList(bool JumpToSelected) {
    const TVynMapsCollection& maps = MapEditorMaps();
    const int32_t top = ListMapEd->TopIndex();
    ListMapEd->Clear();
    int32_t selected = -1;
    {
        // The lock spans the whole loop, because the count, the index i and the reference m must
        // all describe the same state of the collection.
        TMapsLock lock(maps);
        for (int32_t i = 0; i < maps.Count(); i++) {
            const TVynMapInfo& m = maps.GetMap(i);
            ListMapEd->AddItem(MakeListRow(
                {m.GameInfo.Title, std::to_string(m.GameInfo.PlayerCount), m.GameInfo.GetMapSizeText()}, i));
            if (m.FileName == SelectedMapName) selected = i;
        }
    }
    ListMapEd->ItemIndex = int16_t(selected);
    ListMapEd->SetTopIndex(top);
    // This comes after the old scroll position is restored, so that the selected row has the last
    // word.
    if (JumpToSelected) ScrollRowIntoView(ListMapEd);
}

// Turns the clicked column and its arrow into a sort method; sd_Down means ascending. Column 1
// with sd_Down, for example, gives smByPlayersAsc. A column outside 0 to 2 falls back to
// descending titles.
void TVynMainMenuInterface::MapEditorListSort() {
    const bool down = ListMapEd->SortDirection() == sd_Down;
    TMapsSortMethod m = smByTitleDesc;
    switch (ListMapEd->SortIndex()) {
    case 0:
        m = down ? smByTitleAsc : smByTitleDesc;
        break;
    case 1:
        m = down ? smByPlayersAsc : smByPlayersDesc;
        break;
    case 2:
        m = down ? smBySizeAsc : smBySizeDesc;
        break;
    default:
        break;
    }
    // Both folders keep one order, so switching the kind shows the same one.
    MapsSP->Sort(m, [this](TVynMapsCollection&) { RefreshMapEditorList(true); });
    // Either callback redraws the kind on show, as RefreshMapEditorList picks its collection from
    // the radio group and not from the argument.
    MapsMP->Sort(m, [this](TVynMapsCollection&) { RefreshMapEditorList(true); });
}

void TVynMainMenuInterface::MapEditorListChange() {
    const int32_t r = ListMapEd->ItemIndex;
    const bool mp = RadioMapEdKind->ItemIndex == 1;
    const std::string name = RowMapName(ListMapEd, r, MapEditorMaps());
    ButtonMapEdLoad->SetEnabled(!name.empty());
    // Stored before the preview is read, so a map whose preview fails stays selected and can still
    // be loaded.
    SelectedMapName = name;
    MinimapMapEd->SetVisible(!name.empty());
    if (name.empty()) return;
    try {
        Minimap->ReadMissionPreview(MapFilePath(name, "dat", mp));
        Minimap->Refresh(true);
    } catch (const EGameError&) {
        MinimapMapEd->Hide(); // a preview that cannot be read is not shown
    }
}

void TVynMainMenuInterface::MapEditorStart(TVynControl* Sender) {
    if (!gGameApp) return;
    if (Sender == ButtonMapEdCreate) {
        // Indices 2 and 14, for example, ask for a map of 64 by 256 tiles. The empty path marks
        // that no file is opened.
        gGameApp->StartMapEditor("", MAPED_SIZE_MIN + MAPED_SIZE_STEP * RadioMapEdSizeX->ItemIndex,
                                 MAPED_SIZE_MIN + MAPED_SIZE_STEP * RadioMapEdSizeY->ItemIndex);
        return;
    }
    const int32_t r = ListMapEd->ItemIndex;
    // A double click gets here without going through the load button, so the button's state has to
    // be tested as well as the row.
    if (!ButtonMapEdLoad->Enabled || r < 0 || r >= ListMapEd->RowCount) return;
    const bool mp = RadioMapEdKind->ItemIndex == 1;
    // The name is looked up afresh because the collection may have changed since the row was
    // selected.
    const std::string name = RowMapName(ListMapEd, r, MapEditorMaps());
    if (name.empty()) return;
    // The scan goes on in the background and keeps the hidden list filled.
    gGameApp->StartMapEditor(MapFilePath(name, "dat", mp), 0, 0);
    // The editor saves and loads where the map came from.
    if (gGame)
        if (auto* editor = dynamic_cast<TVynMapEdInterface*>(gGame->ActiveInterface.get()))
            editor->SetMapFolderChoice(mp);
}
