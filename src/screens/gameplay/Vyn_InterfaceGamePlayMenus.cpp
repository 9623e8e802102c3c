// The game menu's pages: the menu with the music player and the game time, saving, loading, the
// settings and quitting.
#include <string>

#include "Vyn_CommonUtils.h"
#include "Vyn_Game.h"
#include "Vyn_GameApp.h"
#include "Vyn_GameCommands.h"
#include "Vyn_GameContext.h"
#include "Vyn_GameInfo.h"
#include "Vyn_GamePlayLookups.h"
#include "Vyn_InterfaceGamePlay.h"
#include "Vyn_Math.h"
#include "Vyn_Paths.h"
#include "Vyn_Saves.h"
#include "Vyn_ScreenNames.h"
#include "Vyn_Settings.h"
#include "Vyn_Sound.h"
#include "Vyn_TextLibrary.h"

using namespace playscreen;

namespace {

// Gives null when there is no application object or it holds no settings, so callers test the
// result before using it.
TGameSettings* Settings() {
    return gGameApp ? gGameApp->GameSettings.get() : nullptr;
}

// Null here means there is no music player: the menu then shows an empty track name, and the
// settings page still stores its values but has no player to pass them to.
TVynMusic* Music() {
    return gGameApp ? gGameApp->MusicLib.get() : nullptr;
}

// A name the save button may offer: what the game would refuse to write is never offered, nor a
// name the game keeps for its own saves.
bool MaySaveUnder(const std::string& Name) {
    // This rule is asked when a name is typed, picked from the list or confirmed for overwriting,
    // and once more in SaveClick, so the button and the write itself cannot disagree about a name.
    return MayWriteFileNamed(Name) && !TVynGame::IsReservedSaveName(Name);
}

} // namespace

// Builds the controls of four pages and keeps pointers to those that change later. The handlers
// capture this screen's pointer, so the controls must not call them once the screen is gone.
void TVynInterfaceGamePlay::CreateMenuPages() {
    // Menu page.
    Label_GameTime = new TVynLabel(Panel_Menu, 100, 214, 184, 20, "", fnt_Outline, ta_Center);
    new TVynLabel(Panel_Menu, 100, 260, 184, 30, Txt(168), fnt_Metal, ta_Center);
    Label_Track = new TVynLabel(Panel_Menu, 100, 276, 184, 30, "", fnt_Grey, ta_Center);
    // The label spans heights 276 to 306 and so overlaps the top of the track buttons at 300.
    // Being unhitable, it leaves clicks there to the buttons.
    Label_Track->Hitable = false;
    Button_PreviousTrack = new TVynButton(Panel_Menu, 8, 300, 30, 30, "<", bb_Game);
    Button_PreviousTrack->Hint = Txt(169);
    Button_PreviousTrack->OnClick = [this](TVynControl*) { PreviousTrackClick(); };
    Button_NextTrack = new TVynButton(Panel_Menu, 158, 300, 30, 30, ">", bb_Game);
    Button_NextTrack->Hint = Txt(170);
    Button_NextTrack->OnClick = [this](TVynControl*) { NextTrackClick(); };

    // Save page.
    ListBox_Save = new TVynListBox(Panel_Save, 12, 4, 170, 220, fnt_Metal, bb_Game);
    ListBox_Save->OnChange = [this](TVynControl*) { SaveListClick(); };
    Edit_Save = new TVynEdit(Panel_Save, 12, 235, 170, 20, fnt_Metal);
    // This limits the characters of the name, not the name as a whole: reserved names are still
    // refused by MaySaveUnder.
    Edit_Save->AllowedChars = acFileName;
    Edit_Save->Text = "";
    Edit_Save->OnChange = [this](TVynControl* Sender) { SaveNameChange(Sender); };
    Label_SaveExists = new TVynLabel(Panel_Save, 12, 260, 170, 30, Txt(1742), fnt_Outline, ta_Left);
    // The warning and the tick box below belong to a name already on disk, so both start out of
    // use until SaveNameChange finds such a file.
    Label_SaveExists->Hide();
    CheckBox_SaveExists = new TVynCheckBox(Panel_Save, 12, 280, 170, 20, Txt(1743), fnt_Metal);
    CheckBox_SaveExists->Disable();
    CheckBox_SaveExists->OnClick = [this](TVynControl*) { OverwriteClick(); };
    Button_Save = new TVynButton(Panel_Save, 12, 300, 170, 30, Txt(1744), bb_Game);
    Button_Save->OnClick = [this](TVynControl*) { SaveClick(); };

    // Load page.
    ListBox_Load = new TVynListBox(Panel_Load, 12, 2, 170, 260, fnt_Metal, bb_Game);
    ListBox_Load->OnChange = [this](TVynControl*) { LoadListClick(); };
    Label_LoadDescription = new TVynLabel(Panel_Load, 12, 265, 170, 40, "", fnt_Grey, ta_Left);
    Label_LoadDescription->SetAutoWrap(true);
    Button_Load = new TVynButton(Panel_Load, 12, 300, 170, 30, Txt(1745), bb_Game);
    // No row is chosen yet. LoadListClick enables the button once the chosen row stands for a
    // valid save.
    Button_Load->Disable();
    Button_Load->OnClick = [this](TVynControl*) { LoadClick(); };

    // Settings page; the autosave box was built with the page.
    auto change = [this](TVynControl*) { SettingsChange(); };
    // The controls of this page share one handler, which reads the whole page back, so it needs no
    // sender to know what changed.
    CheckBox_Autosave->OnClick = change;
    // The sliders run from 0 to 20, which gives the two volumes steps of one twentieth. A Hint of
    // 0 stands for no hint.
    auto slider = [&](int32_t Top, int32_t Caption, int32_t Hint) {
        auto* t = new TVynTrackBar(Panel_Settings, 18, Top, 160, 0, 20);
        t->SetCaption(Txt(Caption));
        if (Hint) t->Hint = Txt(Hint);
        t->OnChange = change;
        return t;
    };
    TrackBar_Brightness = slider(40, 1712, 0);
    TrackBar_ScrollSpeed = slider(95, 1826, 0);
    TrackBar_SFX = slider(150, 163, 223);
    TrackBar_Music = slider(205, 165, 164);
    CheckBox_MusicOff = new TVynCheckBox(Panel_Settings, 14, 260, 178, 20, Txt(1710), fnt_Metal);
    CheckBox_MusicOff->Hint = Txt(166);
    CheckBox_MusicOff->OnClick = change;
    CheckBox_Shuffle = new TVynCheckBox(Panel_Settings, 14, 285, 178, 20, Txt(1828), fnt_Metal);
    CheckBox_Shuffle->OnClick = change;
}

// --- Menu page ---

void TVynInterfaceGamePlay::RefreshMenuPage() {
    // Missing settings count as music being on. With music off the track name becomes a dash and
    // both track buttons are disabled; with music on but no player the name is empty.
    const bool musicOn = !(Settings() && Settings()->MusicDisabled());
    Label_Track->SetCaption(!musicOn ? "-" : Music() ? Music()->GetTrackTitle() : "");
    // UpdatePanelsState calls this while the menu is visible, which keeps the time running.
    // Without a game the label keeps its last text.
    if (gGame) Label_GameTime->SetCaption(FormatText(Txt(1879), FormatDuration(gGame->GetGameTime())));
    Label_Track->SetEnabled(musicOn);
    Button_PreviousTrack->SetEnabled(musicOn);
    Button_NextTrack->SetEnabled(musicOn);
}

// The new title is not written here: the next RefreshMenuPage, run from UpdatePanelsState while
// the menu is visible, asks the player for it.
void TVynInterfaceGamePlay::NextTrackClick() {
    if (Music()) Music()->PlayNextTrack();
}

void TVynInterfaceGamePlay::PreviousTrackClick() {
    if (Music()) Music()->PlayPreviousTrack();
}

// --- Save page ---

void TVynInterfaceGamePlay::OpenSavePage() {
    // The save and load pages share this index and the saves collection. A row remembered from the
    // other page would point at an unrelated save, so opening either page forgets it.
    LastSaveIndex = -1;
    SavesList->TerminateScan();
    // Null does not match the collection, so this call empties the list and judges the current
    // name before the new scan reports anything.
    RefreshSaveList(nullptr);
    SavesList->Refresh(MultiplayerGame, [this](TVynSavesCollection* Sender) { RefreshSaveList(Sender); });
    Panel_Save->Show();
    MasterControl->SetCtrlFocus(Edit_Save);
    Label_PageCaption->SetCaption(Txt(157));
}

void TVynInterfaceGamePlay::RefreshSaveList(const TVynSavesCollection* Sender) {
    // The scan's callback refills the list from nothing, so the scroll position is taken before
    // Clear and put back at the end, or the list would jump under the player.
    const int32_t top = ListBox_Save->TopIndex();
    ListBox_Save->Clear();
    // The field is filled only once the scan counts as finished, so that earlier reports leave
    // alone what the player is typing. The last name saved under wins over the game's own name.
    if (SavesList->ScanFinished) Edit_Save->SetText(LastSaveName.empty() && gGame ? gGame->GameName : LastSaveName);
    if (Sender != SavesList.get()) SaveNameChange(nullptr);
    if (Sender == SavesList.get()) {
        // The lock keeps the count and the entries steady while they are copied, since the scan
        // may be changing the collection.
        SavesList->Lock();
        for (int32_t i = 0; i < SavesList->Count(); i++) ListBox_Save->AddItem(SavesList->GetSave(i)->FileName);
        SavesList->Unlock();
    }
    // A remembered row beyond the refilled list becomes no selection: with 3 rows, 1 stays 1 but 5
    // gives -1.
    ListBox_Save->ItemIndex = int16_t(LastSaveIndex < ListBox_Save->Count() ? LastSaveIndex : -1);
    ListBox_Save->SetTopIndex(top);
}

// A typed name no longer stands for the chosen row, so the selection is dropped. A free name can
// be saved at once; a name already on disk keeps the button disabled until OverwriteClick sees the
// box ticked.
void TVynInterfaceGamePlay::SaveNameChange(TVynControl*) {
    ListBox_Save->ItemIndex = -1;
    LastSaveIndex = -1;
    const std::string& name = Edit_Save->Text;
    // Only a safe name is looked up on disk.
    const bool exists = IsSafeName(name) && FileExists(TVynGame::SavePath(name, "sav", MultiplayerGame));
    CheckBox_SaveExists->SetEnabled(exists);
    Label_SaveExists->SetVisible(exists);
    // Consent to overwrite holds for one name. Without this reset, a tick given for one save would
    // carry over to the next name typed.
    CheckBox_SaveExists->Checked = false;
    Button_Save->SetEnabled(!exists && MaySaveUnder(name));
}

void TVynInterfaceGamePlay::OverwriteClick() {
    Button_Save->SetEnabled(CheckBox_SaveExists->Checked && MaySaveUnder(Edit_Save->Text));
}

void TVynInterfaceGamePlay::SaveListClick() {
    const int32_t row = ListBox_Save->ItemIndex;
    // The list reports -1 when nothing is selected, and GetItem must not be asked for that row.
    if (row < 0 || row >= ListBox_Save->Count()) return;
    LastSaveIndex = row;
    // The name has to be in the field before the last line of this method, which judges the
    // field's text and not the row.
    Edit_Save->SetText(ListBox_Save->GetItem(row));
    CheckBox_SaveExists->Disable();
    CheckBox_SaveExists->Checked = false;
    Label_SaveExists->Hide();
    // Choosing a save from the list is the consent to overwrite it.
    Button_Save->SetEnabled(MaySaveUnder(Edit_Save->Text));
}

void TVynInterfaceGamePlay::SaveClick() {
    const std::string name = Edit_Save->Text;
    if (!MaySaveUnder(name) || !gGame) return;
    // Remembered so that the next visit to the save page offers this name again instead of the
    // game's name.
    LastSaveName = name;
    if (MultiplayerGame) {
        // Every player saves on the same tick.
        if (gGame->GameInputProcess) gGame->GameInputProcess->IssueSaveGame(pc_SaveGame, name);
    } else
        gGame->SaveGame(name);
    SavesList->TerminateScan();
    ShowPage(nullptr);
}

// --- Load page ---

void TVynInterfaceGamePlay::OpenLoadPage() {
    // Must come before RefreshLoadList, which looks up the old rows by this index: with -1 it
    // finds no name, and a choice from an earlier visit is not restored.
    LastSaveIndex = -1;
    SavesList->TerminateScan();
    RefreshLoadList(nullptr);
    SavesList->Refresh(MultiplayerGame, [this](TVynSavesCollection* Sender) { RefreshLoadList(Sender); });
    Panel_Load->Show();
    Label_PageCaption->SetCaption(Txt(156));
}

void TVynInterfaceGamePlay::RefreshLoadList(const TVynSavesCollection* Sender) {
    // The chosen row is kept by its save's name: the scan inserts and re-sorts.
    const std::string chosen =
        LastSaveIndex >= 0 && LastSaveIndex < ListBox_Load->Count() ? ListBox_Load->GetItem(LastSaveIndex) : "";
    const int32_t top = ListBox_Load->TopIndex();
    ListBox_Load->Clear();
    // If the save chosen at row 1 is pushed down by a new entry above it, the name matches at 2
    // and row becomes 2. If it is gone, row stays -1 and nothing is selected.
    int32_t row = -1;
    if (Sender == SavesList.get()) {
        SavesList->Lock();
        for (int32_t i = 0; i < SavesList->Count(); i++) {
            ListBox_Load->AddItem(SavesList->GetSave(i)->FileName);
            if (!chosen.empty() && SavesList->GetSave(i)->FileName == chosen) row = i;
        }
        SavesList->Unlock();
    }
    ListBox_Load->SetTopIndex(top);
    ListBox_Load->ItemIndex = int16_t(row);
    // Brings the button and the description in line with the restored row. It takes the lock
    // itself, so it runs after the Unlock above.
    LoadListClick();
}

// Finds the save by the name shown in the row, because the collection may have been re-sorted
// since the list was filled. The result belongs to the collection, so callers hold the lock for as
// long as they use it; null means no row or no such save.
TVynSaveInfo* TVynInterfaceGamePlay::ShownLoadSave() {
    const int32_t row = ListBox_Load->ItemIndex;
    if (row < 0 || row >= ListBox_Load->Count()) return nullptr;
    const int32_t index = SavesList->IndexOf(ListBox_Load->GetItem(row));
    return index >= 0 ? SavesList->GetSave(index) : nullptr;
}

void TVynInterfaceGamePlay::LoadListClick() {
    SavesList->Lock();
    TVynSaveInfo* save = ShownLoadSave();
    Button_Load->SetEnabled(save && save->IsValid());
    if (save) {
        Label_LoadDescription->SetCaption(save->GameInfo ? save->GameInfo->GetTitleWithTime() : "");
        LastSaveIndex = ListBox_Load->ItemIndex;
    } else
        Label_LoadDescription->SetCaption("");
    SavesList->Unlock();
}

void TVynInterfaceGamePlay::LoadClick() {
    SavesList->Lock();
    TVynSaveInfo* save = ShownLoadSave();
    const bool valid = save && save->IsValid();
    // The name is copied under the lock because the save's pointer must not be used after Unlock.
    // The check repeats that of LoadListClick, as the save may have changed since then.
    const std::string name = valid ? save->FileName : "";
    SavesList->Unlock();
    if (!valid) return;
    SavesList->TerminateScan();
    // Loading ends this game and frees this screen: after the click has left the control tree.
    MasterControl->Defer([name] {
        // The name is captured by value and this screen not at all, since the screen may be gone
        // when the call runs.
        if (gGameApp) gGameApp->LoadSingleSave(name);
    });
}

// --- Settings page ---

void TVynInterfaceGamePlay::RefreshSettingsPage() {
    const TGameSettings* s = Settings();
    if (!s) return;
    CheckBox_Autosave->Checked = s->Autosave();
    TrackBar_Brightness->Position = s->Brightness();
    TrackBar_ScrollSpeed->Position = s->ScrollSpeed();
    // Rounding undoes the loss of a fraction stored as float: 0.35 times 20 comes to just under 7,
    // which a plain cast would turn into 6, moving the slider on reopening.
    TrackBar_SFX->Position = uint16_t(Round(20.0 * s->SoundFXVolume()));
    TrackBar_Music->Position = uint16_t(Round(20.0 * s->MusicVolume()));
    CheckBox_MusicOff->Checked = s->MusicDisabled();
    CheckBox_Shuffle->Checked = s->ShuffleEnabled();
    // With music off, its volume and shuffle keep their shown values but cannot be changed.
    TrackBar_Music->SetEnabled(!s->MusicDisabled());
    CheckBox_Shuffle->SetEnabled(!s->MusicDisabled());
}

void TVynInterfaceGamePlay::SettingsChange() {
    TGameSettings* s = Settings();
    if (!s) return;
    // The old states are read before the setters run, as the comparisons below need them. Since
    // this method writes back the whole page, RefreshSettingsPage must have filled the controls
    // first.
    const bool musicWasOff = s->MusicDisabled();
    const bool shuffleWas = s->ShuffleEnabled();
    s->SetAutosave(CheckBox_Autosave->Checked);
    s->SetBrightness(TrackBar_Brightness->Position);
    s->SetScrollSpeed(uint8_t(TrackBar_ScrollSpeed->Position));
    s->SetSoundFXVolume(TrackBar_SFX->Position / 20.0f);
    s->SetMusicVolume(TrackBar_Music->Position / 20.0f);
    s->SetMusicDisabled(CheckBox_MusicOff->Checked);
    s->SetShuffleEnabled(CheckBox_Shuffle->Checked);

    // The cast gives null for a missing sound library or one of another kind. The volume is then
    // stored in the settings but not applied.
    if (auto* sound = dynamic_cast<TSoundLibOpenAL*>(gSoundLib)) sound->SetEffectsVolume(s->SoundFXVolume());
    bool applyShuffle = s->ShuffleEnabled() != shuffleWas;
    if (TVynMusic* m = Music()) {
        m->UpdateMusicVolume(s->MusicVolume());
        if (s->MusicDisabled() != musicWasOff) {
            m->SetMusicEnabled(!s->MusicDisabled());
            // Turning music back on applies shuffle again even if its box did not change. With
            // shuffle ticked, going from off to on leaves the comparison above false, yet
            // SetShuffle is still called, after the music is enabled.
            if (!s->MusicDisabled()) applyShuffle = true;
        }
        if (applyShuffle) m->SetShuffle(s->ShuffleEnabled());
    }
    TrackBar_Music->SetEnabled(!s->MusicDisabled());
    CheckBox_Shuffle->SetEnabled(!s->MusicDisabled());
}

// --- Quit page ---

void TVynInterfaceGamePlay::QuitClick() {
    // Ending the game frees this screen: after the click has left the control tree. The result is
    // the one the game recorded: a win or a defeat already reached, else a cancel.
    MasterControl->Defer([] {
        // The game and its result are read when the deferred call runs, not at the click, so a
        // game that has ended in between is left alone.
        if (gGameApp && gGame) gGameApp->StopGame(gGame->GameResult, "");
    });
}

// Without a sound library, or with one of another kind, the count is 0.
int32_t TVynInterfaceGamePlay::BusySoundCount() const {
    auto* sound = dynamic_cast<TSoundLibOpenAL*>(gSoundLib);
    return sound ? sound->BusySourceCount() : 0;
}
