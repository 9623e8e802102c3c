// The single map page: twelve rows over the background scan of "Maps", sorting by four headings,
// the selected map's description, conditions and preview, and its start.
#include <algorithm>

#include "Vyn_CommonUtils.h"
#include "Vyn_Errors.h"
#include "Vyn_GameApp.h"
#include "Vyn_GameContext.h"
#include "Vyn_InterfaceMainMenu.h"
#include "Vyn_Maps.h"
#include "Vyn_MenuCommon.h"
#include "Vyn_Minimap.h"
#include "Vyn_MinimapSources.h"

namespace {

// The collection's lock held while the rows read it (the scanner adds maps from its thread).
struct TMapsLock {
    // The lock is taken again by the same thread: SingleMapRowClick holds it while calling
    // SingleMapSelect and SingleMapRefresh, which lock too. The collection's lock must therefore
    // allow nesting. Only a reference is kept, so the collection has to outlive the guard.
    explicit TMapsLock(const TVynMapsCollection& M) : FMaps(M) { FMaps.Lock(); }
    ~TMapsLock() { FMaps.Unlock(); }
    const TVynMapsCollection& FMaps;
};

} // namespace

void TVynMainMenuInterface::CreateSingleMapPage() {
    PanelSingleMap = NewPage();

    auto* list = new TVynPanel(PanelSingleMap, 524, 135, 465, 520);
    list->AnchorsCenter();
    ScrollSingleMaps = new TVynScrollBar(list, 440, 40, 25, 480, sa_Vertical, bb_Menu);
    // False, because a jump to the selected map would pull the list back while the player scrolls.
    ScrollSingleMaps->OnChange = [this](TVynControl*) { SingleMapRefresh(false); };
    auto sorter = [this](TVynControl* S) { SingleMapSort(S); };
    ButtonSortMode = new TVynButton(list, 0, 0, 50, 40, 42, rx_GUI, bb_Menu);
    ButtonSortPlayers = new TVynButton(list, 50, 0, 50, 40, 31, rx_GUI, bb_Menu);
    ButtonSortTitle = new TVynButton(list, 100, 0, 280, 40, MenuText(1693), bb_Menu);
    ButtonSortSize = new TVynButton(list, 380, 0, 60, 40, MenuText(1694), bb_Menu);
    for (TVynButton* b : {ButtonSortMode, ButtonSortPlayers, ButtonSortTitle, ButtonSortSize}) b->OnClick = sorter;
    // A blank, disabled button that fills the heading strip above the scroll bar: 440 + 25 reaches
    // the panel's width of 465.
    auto* corner = new TVynButton(list, 440, 0, 25, 40, "", bb_Menu);
    corner->Disable();

    for (int32_t i = 0; i < MENU_MAP_ROWS; i++) {
        // The headings take the first 40 pixels, so row 0 starts at 40 and row 11 at 480, ending
        // on the panel's height of 520.
        const int32_t t = 40 + 40 * i;
        new TVynBevel(list, 0, t, 50, 40);
        new TVynBevel(list, 50, t, 50, 40);
        new TVynBevel(list, 100, t, 280, 40);
        new TVynBevel(list, 380, t, 60, 40);
        TMapRow& r = MapRows[size_t(i)];
        r.Mode = new TVynImage(list, 0, t, 50, 40, 0, rx_GUI);
        r.Mode->ImageCenter();
        r.Players = new TVynLabel(list, 75, t + 14, 40, 20, "", fnt_Metal, ta_Center);
        r.Title = new TVynLabel(list, 106, t + 5, 268, 20, "", fnt_Metal, ta_Left);
        r.Desc = new TVynLabel(list, 106, t + 22, 268, 16, "", fnt_Game, ta_Left);
        r.Desc->FontColor = 0xFFD0D0D0u;
        r.Size = new TVynLabel(list, 410, t + 14, 50, 20, "", fnt_Metal, ta_Center);
        // Created after the row's picture and labels, the shape is hit before them and takes the
        // clicks of the whole row. Its tag is the row on screen, not the index of a map.
        r.Shape = new TVynShape(list, 0, t, 440, 40);
        r.Shape->Tag = i;
        r.Shape->OnClick = [this](TVynControl* S) { SingleMapRowClick(S); };
        r.Shape->OnDoubleClick = [this](TVynControl*) { SingleMapStart(); };
        r.Shape->OnMouseWheel = [this](TVynControl* S, int32_t D) { ScrollSingleMaps->MouseWheel(S, D); };
    }
    ShapeMapSelection = new TVynShape(list, 0, 40, 440, 40);
    ShapeMapSelection->LineColor = 0xFFFFFF00u;
    ShapeMapSelection->LineWidth = 2;
    // The frame lies above the row shapes and would otherwise take the clicks meant for the
    // selected row.
    ShapeMapSelection->Hitable = false;

    auto* info = new TVynPanel(PanelSingleMap, 45, 135, 445, 520);
    info->AnchorsCenter();
    LabelMapTitle = new TVynLabel(info, 222, 0, 433, 20, "", fnt_Outline, ta_Center);
    MemoMapDesc = new TVynMemo(info, 15, 25, 415, 129, fnt_Metal, bb_Menu);
    MemoMapDesc->SetAutoWrap(true);
    new TVynBevel(info, 121, 160, 199, 199);
    MinimapSingleMap = new TVynMinimapView(info, 125, 164, 191, 191);
    MinimapSingleMap->SetMinimap(MinimapSource.get());
    // The goal rows (1 and 2) list every goal: two lines of the smaller font.
    for (int32_t k = 0, top = 362; k < 5; k++) {
        // The taller goal rows shift those below: the tops are 362, 384, 414, 444 and 466, and the
        // last row ends at 486, just above the buttons.
        const bool goals = k == 1 || k == 2;
        const int32_t h = goals ? 28 : 20;
        new TVynBevel(info, 0, top, 445, h);
        TVynLabel* l = new TVynLabel(info, 8, top + 3, 429, h - 3, MenuText(uint16_t(1695 + k)),
                                     goals ? fnt_Game : fnt_Metal, ta_Left);
        l->SetAutoWrap(goals);
        LabelMapInfo[size_t(k)] = l;
        top += h + 2;
    }

    ButtonSingleMapBack = new TVynButton(PanelSingleMap, 45, 625, 220, 30, MenuText(851), bb_Menu);
    ButtonSingleMapBack->AnchorsCenter();
    ButtonSingleMapBack->OnClick = [this](TVynControl* S) { SwitchMenuPage(S); };
    ButtonSingleMapStart = new TVynButton(PanelSingleMap, 270, 625, 220, 30, MenuText(850), bb_Menu);
    ButtonSingleMapStart->AnchorsCenter();
    ButtonSingleMapStart->OnClick = [this](TVynControl*) { SingleMapStart(); };
}

// SingleMapRefresh writes only the rows that have a map behind them, so rows left over from a
// longer list must be blanked here. A picture number of 0 draws nothing.
void TVynMainMenuInterface::SingleMapClear() {
    for (TMapRow& r : MapRows) {
        r.Mode->TexID = 0;
        r.Players->SetCaption("");
        r.Title->SetCaption("");
        r.Desc->SetCaption("");
        r.Size->SetCaption("");
    }
    ScrollSingleMaps->SetMaxValue(0);
    SingleMapSelect(-1);
    SelectedMapName.clear();
}

// The selection is kept as a name because scanning and sorting move the maps. The index is good
// only while the collection stays locked.
int32_t TVynMainMenuInterface::SelectedMapIndex() const {
    return SelectedMapName.empty() ? -1 : MapsSP->IndexOf(SelectedMapName);
}

void TVynMainMenuInterface::SingleMapRefresh(bool JumpToSelected) {
    TMapsLock lock(*MapsSP);
    const int32_t count = MapsSP->Count();
    // Thirty maps allow positions 0 to 18; twelve or fewer leave nothing to scroll.
    ScrollSingleMaps->SetMaxValue(std::max(0, count - MENU_MAP_ROWS));
    const int32_t s = SelectedMapIndex();
    // The list moves no further than needed. At position 5 rows 5 to 16 show: map 3 becomes the
    // first row, while map 20 moves the position to 9 and becomes the last.
    if (JumpToSelected && (s - ScrollSingleMaps->Position < 0 || s - ScrollSingleMaps->Position >= MENU_MAP_ROWS))
        ScrollSingleMaps->SetPosition(s < ScrollSingleMaps->Position ? s : s - (MENU_MAP_ROWS - 1));
    // Read after the jump, which may have changed it.
    const int32_t pos = ScrollSingleMaps->Position;
    for (int32_t i = 0; i < MENU_MAP_ROWS && pos + i < count; i++) {
        const TVynMapInfo& m = MapsSP->GetMap(pos + i);
        TMapRow& r = MapRows[size_t(i)];
        r.Mode->TexID = m.GameInfo.MissionMode == 1 ? 28 : 42;
        r.Players->SetCaption(std::to_string(m.GameInfo.PlayerCount));
        r.Title->SetCaption(m.FileName);
        r.Desc->SetCaption(m.SmallDesc);
        r.Size->SetCaption(m.GameInfo.GetMapSizeText());
    }
    // The selection outlasts scrolling; its frame is hidden while its row is outside the window.
    // The added 1 in the top skips the heading strip, so window row 0 gives 40.
    ShapeMapSelection->SetVisible(s >= 0 && s - pos >= 0 && s - pos < MENU_MAP_ROWS);
    ShapeMapSelection->SetTop((s - pos + 1) * 40);
}

void TVynMainMenuInterface::SingleMapRowClick(TVynControl* Sender) {
    // The map the row shows, by its name: the scan may have inserted or re-sorted maps since the
    // row was drawn. The rows are drawn again so that they show the list as it is now.
    const std::string name = MapRows[size_t(Sender->Tag)].Title->Caption;
    TMapsLock lock(*MapsSP); // the scanner adds from its thread: the index holds while locked
    // A blank title means that no map is behind the row, and clicking it clears the selection.
    SingleMapSelect(name.empty() ? -1 : MapsSP->IndexOf(name));
    SingleMapRefresh(false);
}

// Fills the details for a valid index and empties them for any other, so -1 is the way to
// deselect. The start button follows the same test.
void TVynMainMenuInterface::SingleMapSelect(int32_t Index) {
    TMapsLock lock(*MapsSP);
    const bool valid = Index >= 0 && Index < MapsSP->Count();
    if (valid) {
        const TVynMapInfo& m = MapsSP->GetMap(Index);
        SelectedMapName = m.FileName;
        LabelMapTitle->SetCaption(m.FileName);
        MemoMapDesc->SetText(m.BigDesc);
        LabelMapInfo[0]->SetCaption(FormatText(MenuText(1695), m.GameInfo.GetMissionModeText()));
        LabelMapInfo[1]->SetCaption(FormatText(MenuText(1696), m.GameInfo.VictoryCondition));
        LabelMapInfo[2]->SetCaption(FormatText(MenuText(1697), m.GameInfo.DefeatCondition));
        // Shown before the preview is read, so that hiding it on a failure has the last word. Such
        // a map stays selected and can still be started.
        MinimapSingleMap->Show();
        try {
            Minimap->ReadMissionPreview(MapFilePath(m.FileName, "dat", false));
            Minimap->Refresh(false);
        } catch (const EGameError&) {
            MinimapSingleMap->Hide(); // a preview that cannot be read is not shown
        }
    } else {
        SelectedMapName.clear();
        LabelMapTitle->SetCaption("");
        MemoMapDesc->SetText("");
        for (int32_t k = 0; k < 3; k++) LabelMapInfo[size_t(k)]->SetCaption("");
        MinimapSingleMap->Hide();
    }
    ButtonSingleMapStart->SetEnabled(valid);
    const int32_t rel = Index - ScrollSingleMaps->Position;
    ShapeMapSelection->SetVisible(valid && rel >= 0 && rel < MENU_MAP_ROWS);
    ShapeMapSelection->SetTop((rel + 1) * 40);
}

void TVynMainMenuInterface::SingleMapStart() {
    // A double click on a row comes here without the button, so the button's state is checked as
    // well.
    if (!ButtonSingleMapStart->Enabled || SelectedMapIndex() < 0) return;
    // A local copy, so the call below does not depend on a member that a change of selection
    // rewrites. The scan is ended before the game starts.
    const std::string name = SelectedMapName;
    MapsSP->TerminateScan();
    if (gGameApp) gGameApp->StartSingleMap(MapFilePath(name, "dat", false), name);
}

void TVynMainMenuInterface::SingleMapSort(TVynControl* Sender) {
    TMapsSortMethod m = smByTitleDesc;
    bool known = true;
    if (Sender == ButtonSortTitle)
        m = smByTitleAsc;
    else if (Sender == ButtonSortSize)
        m = smBySizeAsc;
    else if (Sender == ButtonSortPlayers)
        m = smByPlayersAsc;
    else if (Sender == ButtonSortMode)
        m = smByModeAsc;
    else
        known = false;
    // A second click on the same heading reverses the order. Subtracting 1 relies on the
    // enumeration placing each descending method directly before its ascending one; a new method
    // must keep these pairs.
    if (known && MapsSP->SortMethod == m) m = TMapsSortMethod(m - 1);
    // The rows are redrawn from the callback, with a jump, because the selected map may have moved
    // far away in the new order.
    MapsSP->Sort(m, [this](TVynMapsCollection&) { SingleMapRefresh(true); });
}
