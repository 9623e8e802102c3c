// The load and replays pages: the saves of "Saves" (or "SavesMP" for replays) in a column list
// over the background scan, the save's stored minimap, loading or deleting a save and watching
// its replay.
#include <algorithm>

#include "Vyn_Errors.h"
#include "Vyn_GameApp.h"
#include "Vyn_InterfaceMainMenu.h"
#include "Vyn_Log.h"
#include "Vyn_MenuCommon.h"
#include "Vyn_Minimap.h"
#include "Vyn_MinimapSources.h"
#include "Vyn_Saves.h"

namespace {

// The collection's lock held while a page reads it (the scanner's saves arrive on the main
// thread, but sorting and deleting go through the same lock).
struct TSavesLock {
    // Locking in the constructor and unlocking in the destructor means that early returns and
    // exceptions release the collection too. The pages use a pointer from GetSave only while such
    // a lock lives; what is needed later is copied out first.
    explicit TSavesLock(TVynSavesCollection& S) : FSaves(S) { FSaves.Lock(); }
    ~TSavesLock() { FSaves.Unlock(); }
    TVynSavesCollection& FSaves;
};

// The save's stored minimap read straight into the menu's preview minimap.
class TPreviewOfSave : public TVynGameMinimap {
public:
    explicit TPreviewOfSave(TVynMinimap& M) : FMinimap(M) {}
    void Load(TVynMemoryStream& S) override { FMinimap.Load(S); }

private:
    TVynMinimap& FMinimap;
};

constexpr uint32_t DELETE_FAILED_COLOR = 0xFF5050FFu;

// Column 0 is the file name and column 1 the description; FillSavesList builds its rows and
// SavesSortOf reads the sort column in this order.
TVynColumnListBox* NewSavesList(TVynPanel* Page, int32_t Top) {
    auto* list = new TVynColumnListBox(Page, 62, Top, 700, 485, fnt_Metal, bb_Menu);
    list->Anchors = {akLeft, akTop, akBottom};
    list->SetColumns(fnt_Outline, {MenuText(1720), MenuText(1721)}, {0, 300});
    return list;
}

TVynButton* NewPageButton(TVynPanel* Page, int32_t Left, int32_t Top, int32_t Width, uint16_t Text) {
    auto* b = new TVynButton(Page, Left, Top, Width, 30, MenuText(Text), bb_Menu);
    b->Anchors = {akLeft, akBottom};
    return b;
}

TVynMinimapView* NewPreview(TVynPanel* Page, int32_t Left, int32_t Top, const TVynMinimapSource* Source) {
    auto* frame = new TVynBevel(Page, Left, Top, 199, 199);
    frame->Anchors = {akLeft};
    auto* view = new TVynMinimapView(Page, Left + 4, Top + 4, 191, 191);
    view->Anchors = {akLeft};
    view->SetMinimap(Source);
    return view;
}

// Under the caller's lock: the save that the list's selected row shows, by its name.
TVynSaveInfo* SelectedRowSave(const TVynColumnListBox* List, TVynSavesCollection& Saves) {
    const int32_t r = List->ItemIndex;
    if (r < 0 || r >= List->RowCount) return nullptr;
    const int32_t i = IndexOfRow(List->GetRow(r), Saves);
    return i >= 0 ? Saves.GetSave(i) : nullptr;
}

// A downward sort direction means ascending order. For a column other than 0 and 1 Known turns
// false, and the returned method is then only a filler that callers must not use.
TSavesSortMethod SavesSortOf(const TVynColumnListBox* List, bool& Known) {
    const bool down = List->SortDirection() == sd_Down;
    Known = true;
    switch (List->SortIndex()) {
    case 0:
        return down ? ssByFileNameAsc : ssByFileNameDesc;
    case 1:
        return down ? ssByDescriptionAsc : ssByDescriptionDesc;
    default:
        Known = false;
        return ssByFileNameAsc;
    }
}

} // namespace

// Scrolls as little as needed. With rows 10 to 14 in view (top 10, rows 5), row 3 makes 3 the top,
// and row 20 makes 20 - 5 + 1 = 16 the top, so it becomes the last row in view.
void TVynMainMenuInterface::ScrollRowIntoView(TVynColumnListBox* List) {
    const int32_t sel = List->ItemIndex, top = List->TopIndex(), rows = List->GetVisibleRows();
    if (sel < 0) return;
    if (sel < top)
        List->SetTopIndex(sel);
    else if (sel > top + rows - 1)
        List->SetTopIndex(sel - rows + 1);
}

// The delete button and the question with its two answers take turns on the page;
// ShowDeleteConfirmation swaps them, and the three buttons share DeleteClick, which tells them
// apart by the sender.
void TVynMainMenuInterface::CreateLoadPage() {
    PanelLoad = NewPage();
    new TVynLabel(PanelLoad, 512, 50, 900, 20, MenuText(1719), fnt_Outline, ta_Center);
    ListLoad = NewSavesList(PanelLoad, 86);
    ListLoad->SetOnColumnClick([this](int32_t) { LoadListSort(); });
    ListLoad->OnChange = [this](TVynControl* S) { LoadListChange(S); };
    // A click on the selected row changes nothing but still closes the confirmation.
    ListLoad->OnClick = [this](TVynControl*) { ShowDeleteConfirmation(false); };
    ListLoad->OnDoubleClick = [this](TVynControl*) { LoadClick(); };

    ButtonLoadLoad = NewPageButton(PanelLoad, 337, 590, 350, 1722);
    ButtonLoadLoad->OnClick = [this](TVynControl*) { LoadClick(); };
    ButtonLoadDelete = NewPageButton(PanelLoad, 337, 624, 350, 1723);
    LabelDeleteConfirm = new TVynLabel(PanelLoad, 512, 634, 550, 30, MenuText(1724), fnt_Outline, ta_Center);
    LabelDeleteConfirm->Anchors = {akLeft, akBottom};
    ButtonDeleteYes = NewPageButton(PanelLoad, 337, 660, 170, 1725);
    ButtonDeleteNo = NewPageButton(PanelLoad, 517, 660, 170, 1726);
    for (TVynButton* b : {ButtonLoadDelete, ButtonDeleteYes, ButtonDeleteNo})
        b->OnClick = [this](TVynControl* S) { DeleteClick(S); };
    ButtonLoadBack = NewPageButton(PanelLoad, 337, 700, 350, 851);
    ButtonLoadBack->OnClick = [this](TVynControl* S) { SwitchMenuPage(S); };
    LabelDeleteFailed = new TVynLabel(PanelLoad, 512, 738, 900, 20, "", fnt_Outline, ta_Center);
    LabelDeleteFailed->Anchors = {akLeft, akBottom};
    LabelDeleteFailed->FontColor = DELETE_FAILED_COLOR;
    LabelDeleteFailed->Hide();

    MinimapLoad = NewPreview(PanelLoad, 785, 226, MinimapSource.get());
}

void TVynMainMenuInterface::CreateReplaysPage() {
    PanelReplays = NewPage();
    new TVynLabel(PanelReplays, 512, 50, 900, 20, MenuText(1719), fnt_Outline, ta_Center);
    new TVynBevel(PanelReplays, 62, 86, 900, 50);
    RadioReplaysKind = new TVynRadioGroup(PanelReplays, 70, 94, 300, 40, fnt_Grey);
    RadioReplaysKind->Items = {MenuText(1825), MenuText(1824)};
    RadioReplaysKind->ItemIndex = 0;
    RadioReplaysKind->OnChange = [this](TVynControl*) { ReplaysKindChange(); };

    ListReplays = NewSavesList(PanelReplays, 150);
    ListReplays->OnChange = [this](TVynControl*) { ReplaysListChange(); };
    ListReplays->SetOnColumnClick([this](int32_t) { ReplaysListSort(); });
    ListReplays->OnDoubleClick = [this](TVynControl*) { ReplayViewClick(); };

    ButtonReplaysView = NewPageButton(PanelReplays, 337, 660, 350, 1888);
    ButtonReplaysView->OnClick = [this](TVynControl*) { ReplayViewClick(); };
    ButtonReplaysBack = NewPageButton(PanelReplays, 337, 700, 350, 851);
    ButtonReplaysBack->OnClick = [this](TVynControl* S) { SwitchMenuPage(S); };

    MinimapReplays = NewPreview(PanelReplays, 785, 290, MinimapSource.get());
}

// Rebuilds the rows after a scan or a sort without losing the player's place: the scroll position
// is kept by number, the selection by SelectedSaveName, because the save may now have another row.
void TVynMainMenuInterface::FillSavesList(TVynColumnListBox* List, bool JumpToSelected) {
    const int32_t top = List->TopIndex();
    List->Clear();
    int32_t selected = -1;
    {
        TSavesLock lock(*SavesSP);
        for (int32_t i = 0; i < SavesSP->Count(); i++) {
            const TVynSaveInfo& s = *SavesSP->GetSave(i);
            List->AddItem(MakeListRow({s.FileName, s.GameInfo->GetTitleWithTime()}, i));
            if (s.FileName == SelectedSaveName) selected = i;
        }
    }
    List->ItemIndex = int16_t(selected);
    // The old scroll position goes back first, as ScrollRowIntoView moves the list only when the
    // selected row lies outside the view.
    List->SetTopIndex(top);
    if (JumpToSelected) ScrollRowIntoView(List);
}

// The view is hidden before the attempt and shown only on success, so a save without a preview
// does not appear with the picture of another one. An EGameError is logged and costs only the
// preview.
bool TVynMainMenuInterface::ShowSavePreview(const TVynSaveInfo& Save, TVynMinimapView* View) {
    View->Hide();
    TPreviewOfSave preview(*Minimap);
    try {
        if (!Save.LoadMinimap(preview)) return false;
    } catch (const EGameError& E) {
        LogLine("Save " + Save.FileName + " has no readable preview: " + E.what());
        return false;
    }
    View->Show();
    return true;
}

// --- Load page ---

void TVynMainMenuInterface::OpenLoadPage() {
    // An old scan is stopped before the list is cleared, or its late results could refill it. The
    // name is cleared so that the first refill selects nothing.
    SavesSP->TerminateScan();
    SelectedSaveName.clear();
    ListLoad->Clear();
    ShowDeleteConfirmation(false);
    LabelDeleteFailed->Hide();
    LoadListChange(nullptr);
    SavesSP->Refresh(false, [this](TVynSavesCollection*) { RefreshLoadList(false); });
    LoadListSort();
}

// The null sender matters: a refill from the running scan updates the buttons but leaves an open
// delete confirmation on the page.
void TVynMainMenuInterface::RefreshLoadList(bool JumpToSelected) {
    FillSavesList(ListLoad, JumpToSelected);
    LoadListChange(nullptr);
}

// Brings the buttons, the preview and SelectedSaveName in line with the selected row. The lock
// spans the rest of the method because save points into the collection and ShowSavePreview still
// reads it.
void TVynMainMenuInterface::LoadListChange(TVynControl* Sender) {
    if (Sender == ListLoad) ShowDeleteConfirmation(false);
    TSavesLock lock(*SavesSP);
    const TVynSaveInfo* save = SelectedRowSave(ListLoad, *SavesSP);
    ButtonLoadDelete->SetEnabled(save != nullptr);
    ButtonLoadLoad->SetEnabled(save && save->IsValid());
    SelectedSaveName = save ? save->FileName : "";
    MinimapLoad->Hide();
    // The enabled button implies a valid save, so the pointer is not null here.
    if (ButtonLoadLoad->Enabled) ShowSavePreview(*save, MinimapLoad);
}

// Also called by a double click, hence the check of the button's state. The lock's block ends
// before TerminateScan, which runs without this method holding the collection.
void TVynMainMenuInterface::LoadClick() {
    std::string name;
    {
        TSavesLock lock(*SavesSP);
        const TVynSaveInfo* save = SelectedRowSave(ListLoad, *SavesSP);
        if (!ButtonLoadLoad->Enabled || !save) return;
        name = save->FileName;
    }
    // Taken first: what the stopped scan still brings in may move the rows.
    SavesSP->TerminateScan();
    if (gGameApp) gGameApp->LoadSingleSave(name);
}

void TVynMainMenuInterface::ShowDeleteConfirmation(bool Visible) {
    LabelDeleteConfirm->SetVisible(Visible);
    ButtonDeleteYes->SetVisible(Visible);
    ButtonDeleteNo->SetVisible(Visible);
    ButtonLoadDelete->SetVisible(!Visible);
    if (Visible) LabelDeleteFailed->Hide();
}

// Deleting takes two clicks: the delete button only asks, and either answer closes the question,
// but just Yes goes on.
void TVynMainMenuInterface::DeleteClick(TVynControl* Sender) {
    const int32_t r = ListLoad->ItemIndex;
    if (r < 0 || r >= ListLoad->RowCount) return;
    if (Sender == ButtonLoadDelete) {
        ShowDeleteConfirmation(true);
        return;
    }
    ShowDeleteConfirmation(false);
    if (Sender != ButtonDeleteYes) return;
    // Only the save the row shows goes, whatever the scan has moved since the row was drawn.
    std::vector<std::string> kept;
    {
        TSavesLock lock(*SavesSP);
        const int32_t i = IndexOfRow(ListLoad->GetRow(r), *SavesSP);
        // The names that DeleteSave returns are those it could not remove; an empty result ends
        // the method without a message.
        if (i >= 0) kept = SavesSP->DeleteSave(i);
    }
    RefreshLoadList(false);
    // The deleted name cannot be found again, so the selection returns by row: after deleting row
    // 4 of 0 to 4, min(4, 3) = 3 is selected, and an emptied list gives -1. LoadListChange then
    // fits the buttons to that row.
    ListLoad->ItemIndex = int16_t(std::min(r, ListLoad->RowCount - 1));
    LoadListChange(ListLoad);
    if (kept.empty()) return;
    std::string names;
    for (const std::string& k : kept) names += (names.empty() ? "" : ", ") + k;
    LabelDeleteFailed->SetCaption("Could not delete " + names);
    LabelDeleteFailed->Show();
}

void TVynMainMenuInterface::LoadListSort() {
    bool known = false;
    const TSavesSortMethod m = SavesSortOf(ListLoad, known);
    // After a sort the list scrolls to the selected save, whereas a refill from a scan keeps its
    // place.
    if (known) SavesSP->Sort(m, [this](TVynSavesCollection*) { RefreshLoadList(true); });
}

// --- Replays page ---

void TVynMainMenuInterface::OpenReplaysPage() {
    SelectedSaveName.clear();
    RadioReplaysKind->ItemIndex = 0;
    ReplaysKindChange();
    ReplaysListSort();
}

// Item 1 of the radio passes true to Refresh, item 0 false. ReplaysListChange runs on the emptied
// list to switch the view button off and hide the preview until a row is chosen.
void TVynMainMenuInterface::ReplaysKindChange() {
    SavesSP->TerminateScan();
    SelectedSaveName.clear();
    ListReplays->Clear();
    ReplaysListChange();
    SavesSP->Refresh(RadioReplaysKind->ItemIndex == 1,
                     [this](TVynSavesCollection*) { RefreshReplaysList(false); });
}

void TVynMainMenuInterface::RefreshReplaysList(bool JumpToSelected) {
    FillSavesList(ListReplays, JumpToSelected);
}

void TVynMainMenuInterface::ReplaysListChange() {
    TSavesLock lock(*SavesSP);
    const TVynSaveInfo* save = SelectedRowSave(ListReplays, *SavesSP);
    // The save itself and its replay must both be valid.
    ButtonReplaysView->SetEnabled(save && save->IsValid() && save->IsReplayValid());
    SelectedSaveName = save ? save->FileName : "";
    MinimapReplays->Hide();
    if (ButtonReplaysView->Enabled) ShowSavePreview(*save, MinimapReplays);
}

void TVynMainMenuInterface::ReplaysListSort() {
    bool known = false;
    const TSavesSortMethod m = SavesSortOf(ListReplays, known);
    if (known) SavesSP->Sort(m, [this](TVynSavesCollection*) { RefreshReplaysList(true); });
}

void TVynMainMenuInterface::ReplayViewClick() {
    std::string file;
    {
        TSavesLock lock(*SavesSP);
        const TVynSaveInfo* save = SelectedRowSave(ListReplays, *SavesSP);
        if (!ButtonReplaysView->Enabled || !save) return;
        // The path is copied out under the lock, because the save may move or go once it is
        // released.
        file = save->SavePath("bas");
    }
    SavesSP->TerminateScan();
    if (gGameApp) gGameApp->StartReplay(file);
}
