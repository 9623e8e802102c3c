// The options page: game settings take effect at once, a display mode with Apply, a language
// through the loading page and a new menu.
#include <algorithm>
#include <cstdio>

#include "Vyn_AppServices.h"
#include "Vyn_Errors.h"
#include "Vyn_GameApp.h"
#include "Vyn_InterfaceMainMenu.h"
#include "Vyn_Locales.h"
#include "Vyn_MainHost.h"
#include "Vyn_Math.h"
#include "Vyn_MenuCommon.h"
#include "Vyn_Resolutions.h"
#include "Vyn_Settings.h"
#include "Vyn_Sound.h"
#include "Vyn_SoundHooks.h"

namespace {

// Each game-settings control on the page shares OptionsChange, which reads the whole page and
// writes all of it back, while the display controls share ResolutionChange, which stores nothing
// and only decides whether Apply is enabled. CreateOptionsPage must run before OptionsRefresh, and
// OptionsRefresh before any change is handled, because the handlers trust what the controls show.
// AppliedResolution, AppliedRefreshRate and ChosenRefreshRate carry the display choice from
// RefreshResolutions through ResolutionChange to ResolutionApply. This maximum is both the range
// of the sliders and the divisor that turns a volume slider into a fraction, so the two uses must
// stay equal.
constexpr int32_t TRACK_MAX = 20;

// Children added to the returned panel use coordinates relative to the group, not the page. A
// caption of 0 gives an empty title, and the bevel starts 20 below the top to leave room for that
// title.
TVynPanel* Group(TVynPanel* Page, int32_t L, int32_t T, int32_t W, int32_t H, uint16_t Caption, int32_t BevelW,
                 int32_t BevelH) {
    auto* p = new TVynPanel(Page, L, T, W, H);
    p->Anchors = {akLeft};
    new TVynLabel(p, 6, 0, Caption ? MenuText(Caption) : "", fnt_Outline, ta_Left);
    new TVynBevel(p, 0, 20, BevelW, BevelH);
    return p;
}

TVynTrackBar* Track(TVynPanel* P, int32_t L, int32_t T, uint16_t Caption) {
    auto* b = new TVynTrackBar(P, L, T, 180, 0, TRACK_MAX);
    b->SetCaption(MenuText(Caption));
    return b;
}

std::string SizeText(const TScreenResData& R) {
    char b[32];
    // The %d format needs int, hence the casts. Two ints of at most 11 characters, the x and the
    // terminator take 24 of the 32 bytes.
    std::snprintf(b, sizeof(b), "%dx%d", int(R.Width), int(R.Height));
    return b;
}

std::string RateText(int32_t Hz) {
    return std::to_string(Hz) + " Hz";
}

} // namespace

// Only builds and wires the controls; their values come from OptionsRefresh. The handlers capture
// this, so they are valid only as long as the screen is.
void TVynMainMenuInterface::CreateOptionsPage() {
    PanelOptions = NewPage();
    auto change = [this](TVynControl* S) { OptionsChange(S); };
    auto resChange = [this](TVynControl* S) { ResolutionChange(S); };

    TVynPanel* g = Group(PanelOptions, 120, 130, 220, 80, 1707, 220, 60);
    TrackScrollSpeed = Track(g, 10, 27, 1826);
    TrackScrollSpeed->OnChange = change;

    g = Group(PanelOptions, 120, 230, 220, 50, 1708, 220, 30);
    CheckAutosave = new TVynCheckBox(g, 12, 27, 196, 20, MenuText(167), fnt_Metal);
    CheckAutosave->OnClick = change;

    g = Group(PanelOptions, 360, 300, 220, 140, 1711, 220, 120);
    TrackBrightness = Track(g, 10, 27, 1712);
    TrackBrightness->OnChange = change;
    new TVynLabel(g, 10, 82, 200, 20, MenuText(2697), fnt_Metal, ta_Left);
    RadioShadows = new TVynRadioGroup(g, 10, 98, 200, 40, fnt_Metal);
    // The order matters: index 1 means alpha shadows on, both when OptionsRefresh reads the
    // setting and when OptionsChange stores it.
    RadioShadows->Items = {MenuText(2698), MenuText(2699)};
    RadioShadows->OnChange = change;

    g = Group(PanelOptions, 120, 300, 220, 167, 1709, 220, 147);
    TrackSFX = Track(g, 10, 27, 163);
    TrackSFX->OnChange = change;
    TrackMusic = Track(g, 10, 77, 165);
    TrackMusic->OnChange = change;
    CheckMusicOff = new TVynCheckBox(g, 12, 127, 196, 20, MenuText(1710), fnt_Metal);
    CheckMusicOff->OnClick = change;
    CheckShuffle = new TVynCheckBox(g, 12, 147, 196, 20, MenuText(1828), fnt_Metal);
    CheckShuffle->OnClick = change;

    g = Group(PanelOptions, 360, 130, 210, 160, 859, 220, 140);
    CheckFullScreen = new TVynCheckBox(g, 12, 30, 176, 20, MenuText(1713), fnt_Metal);
    CheckFullScreen->OnClick = resChange;
    DropResolution = new TVynDropList(g, 10, 50, 180, 20, fnt_Metal, "", bb_Menu);
    DropResolution->OnChange = resChange;
    DropRefreshRate = new TVynDropList(g, 10, 85, 180, 20, fnt_Metal, "", bb_Menu);
    DropRefreshRate->OnChange = resChange;
    ButtonApply = new TVynButton(g, 10, 120, 180, 30, MenuText(1714), bb_Menu);
    ButtonApply->OnClick = [this](TVynControl*) { ResolutionApply(); };

    // Without a locale list n is 0 and the group shrinks to its title strip; with 5 languages it
    // is 20 * 5 + 30 = 130 high.
    const int32_t n = gLocales ? gLocales->Count() : 0;
    g = Group(PanelOptions, 600, 130, 260, 20 * n + 30, 1715, 260, 20 * n + 10);
    RadioLanguage = new TVynRadioGroup(g, 28, 27, 220, 20 * n, fnt_Metal);
    // Radio item, flag tag and locale index are one and the same number, and LocaleFlagClick and
    // OptionsChange rely on that. Flags step by 20 like the radio rows, so the third one sits at
    // 28 + 40 = 68.
    for (int32_t i = 0; i < n; i++) {
        const TVynLocaleInfo l = gLocales->GetLocaleByIndex(i);
        RadioLanguage->Items.push_back(l.Title);
        auto* flag = new TVynImage(g, 6, 28 + 20 * i, 16, 11, uint16_t(l.FlagSpriteID), rx_GUIMain);
        flag->Tag = i;
        flag->OnClick = [this](TVynControl* S) { LocaleFlagClick(S); };
        ImageFlagsLocale.push_back(flag);
    }
    RadioLanguage->OnChange = change;

    auto* pic = new TVynImage(PanelOptions, 705, 220, 269, 384, 6, rx_GUIMain);
    pic->ImageStretch();
    pic->Anchors = {akLeft};
    ButtonOptionsBack = new TVynButton(PanelOptions, 120, 630, 220, 30, MenuText(851), bb_Menu);
    ButtonOptionsBack->Anchors = {akLeft};
    ButtonOptionsBack->OnClick = [this](TVynControl* S) { SwitchMenuPage(S); };
}

void TVynMainMenuInterface::OptionsRefresh() {
    if (!gGameApp || !gGameApp->GameSettings) return;
    const TGameSettings& gs = *gGameApp->GameSettings;
    CheckAutosave->Checked = gs.Autosave();
    TrackBrightness->Position = gs.Brightness();
    RadioShadows->ItemIndex = gs.AlphaShadows() ? 1 : 0;
    TrackScrollSpeed->Position = gs.ScrollSpeed();
    // Volumes are fractions shown to the nearest step: 0.33 * 20 = 6.6 shows as 7, and the next
    // change of any game option stores 7 / 20 = 0.35.
    TrackSFX->Position = uint16_t(Round(TrackSFX->MaxValue * gs.SoundFXVolume()));
    TrackMusic->Position = uint16_t(Round(TrackMusic->MaxValue * gs.MusicVolume()));
    CheckMusicOff->Checked = gs.MusicDisabled();
    TrackMusic->SetEnabled(!gs.MusicDisabled());
    CheckShuffle->SetEnabled(!gs.MusicDisabled());
    CheckShuffle->Checked = gs.ShuffleEnabled();
    // An index of -1 selects no language, and OptionsChange ignores negative indexes.
    RadioLanguage->ItemIndex = gLocales ? gLocales->IndexByCode(gs.Locale()) : -1;
    RefreshResolutions();
}

void TVynMainMenuInterface::OptionsChange(TVynControl* Sender) {
    if (!gGameApp || !gGameApp->GameSettings) return;
    TGameSettings& gs = *gGameApp->GameSettings;
    // Both comparisons must come before the setters below, which overwrite the old values they are
    // compared with.
    const bool musicChanged = gs.MusicDisabled() != CheckMusicOff->Checked;
    bool shuffleChanged = gs.ShuffleEnabled() != CheckShuffle->Checked;

    gs.SetAutosave(CheckAutosave->Checked);
    gs.SetBrightness(TrackBrightness->Position);
    gs.SetAlphaShadows(RadioShadows->ItemIndex == 1);
    gs.SetScrollSpeed(uint8_t(TrackScrollSpeed->Position));
    // The float divisor keeps the fraction: position 15 gives 0.75, where an integer division
    // would give 0 for every position below 20.
    gs.SetSoundFXVolume(TrackSFX->Position / float(TRACK_MAX));
    gs.SetMusicVolume(TrackMusic->Position / float(TRACK_MAX));
    gs.SetMusicDisabled(CheckMusicOff->Checked);
    gs.SetShuffleEnabled(CheckShuffle->Checked);

    TrackMusic->SetEnabled(!CheckMusicOff->Checked);
    CheckShuffle->SetEnabled(!CheckMusicOff->Checked);

    // The cast gives null for a missing sound library or one of another class, and the effects
    // volume is then only stored.
    if (auto* sound = dynamic_cast<TSoundLibOpenAL*>(gSoundLib)) sound->SetEffectsVolume(gs.SoundFXVolume());
    TVynMusic* music = gGameApp->MusicLib.get();
    if (music) music->UpdateMusicVolume(gs.MusicVolume());
    // Music is switched only when its tick box really changed, so moving a slider does not switch
    // it again. Turning it on also sends the shuffle state again, even if that box was left alone.
    if (musicChanged) {
        if (music) music->SetMusicEnabled(!gs.MusicDisabled());
        if (!gs.MusicDisabled()) shuffleChanged = true;
    }
    if (shuffleChanged && music) music->SetShuffle(gs.ShuffleEnabled());

    // This is the one place where the sender matters: other controls must not trigger a language
    // load. The settings above are already stored by now.
    if (Sender == RadioLanguage && gLocales && RadioLanguage->ItemIndex >= 0 &&
        RadioLanguage->ItemIndex < gLocales->Count()) {
        // The loading page is drawn here and now, because the locale change itself waits until
        // this handler has returned.
        ShowScreen(msLoading, MenuText(1718), gr_Silent);
        gGameApp->Render();
        // The code is copied into the deferred call, which therefore needs neither this screen nor
        // its radio group when it runs.
        const std::string code = gLocales->GetLocaleByIndex(RadioLanguage->ItemIndex).Code;
        // The change frees this screen: it runs once the click has left the control tree.
        MasterControl->Defer([code] {
            if (gGameApp) gGameApp->ChangeLocale(code);
        });
    }
}

void TVynMainMenuInterface::LocaleFlagClick(TVynControl* Sender) {
    VYN_ASSERT(dynamic_cast<TVynImage*>(Sender) != nullptr, "Assertion failure");
    // The index is set by hand, then the radio group is passed as sender so that OptionsChange
    // takes its language branch.
    RadioLanguage->ItemIndex = Sender->Tag;
    OptionsChange(RadioLanguage);
}

void TVynMainMenuInterface::RefreshResolutions() {
    DropResolution->Clear();
    DropRefreshRate->Clear();
    const TVynResolutions* res = MainHost().GetResolutions();
    TMainSettings* ms = MainHost().GetMainSettings();
    // These stay -1 when there is nothing to look up. The second one is an index into the rates of
    // the found size, not into a common list of rates.
    int32_t r = -1, f = -1;
    if (res && ms) res->FindResolutionIDs(ms->Resolution(), r, f);
    const bool modes = res && ms && res->Count > 0;
    // With no modes to offer, each list holds one substitute text and is disabled below together
    // with the full-screen box.
    if (!modes) {
        DropResolution->Add(MenuText(2693));
        DropRefreshRate->Add(MenuText(2694));
        DropResolution->SetItemIndex(0);
        DropRefreshRate->SetItemIndex(0);
    } else {
        // A size or rate that is not listed (a hand-edited settings file) shows the first one.
        if (r < 0 || r >= res->Count) r = 0;
        const TScreenResData size = res->GetResolution(r);
        if (f < 0 || f >= size.RefRateCount) f = 0;
        for (int32_t i = 0; i < res->Count; i++) DropResolution->Add(SizeText(res->GetResolution(i)));
        DropResolution->SetItemIndex(r);
        for (int32_t i = 0; i < size.RefRateCount; i++) DropRefreshRate->Add(RateText(size.RefRate[size_t(i)]));
        DropRefreshRate->SetItemIndex(f);
        // The choice is kept in Hz and not as an index, because the same index can mean another
        // rate at another size.
        ChosenRefreshRate = size.RefRateCount > 0 ? size.RefRate[size_t(f)] : 0;
    }
    CheckFullScreen->Checked = ms && ms->FullScreen();
    CheckFullScreen->SetEnabled(modes);
    DropResolution->SetEnabled(modes && CheckFullScreen->Checked);
    DropRefreshRate->SetEnabled(modes && CheckFullScreen->Checked);
    // Taken after the indexes were corrected, so they match what the lists show and
    // ResolutionChange starts from no difference.
    AppliedResolution = r;
    AppliedRefreshRate = f;
    ButtonApply->Disable();
}

void TVynMainMenuInterface::ResolutionChange(TVynControl* Sender) {
    const TVynResolutions* res = MainHost().GetResolutions();
    TMainSettings* ms = MainHost().GetMainSettings();
    if (!res || !ms || res->Count == 0) return;
    DropResolution->SetEnabled(CheckFullScreen->Checked);
    DropRefreshRate->SetEnabled(CheckFullScreen->Checked);
    // No selection counts as the first size, which keeps the index from going negative.
    const int32_t r = std::max(0, DropResolution->GetItemIndex());
    const TScreenResData size = res->GetResolution(r);
    // Only a new size needs a new rate list. The rate chosen before is kept if the size has it:
    // with 75 chosen and 60, 75 and 85 offered, index 1 is selected; without a match index 0
    // stays.
    if (Sender == DropResolution) {
        DropRefreshRate->Clear();
        for (int32_t i = 0; i < size.RefRateCount; i++) DropRefreshRate->Add(RateText(size.RefRate[size_t(i)]));
        DropRefreshRate->SetItemIndex(0);
        for (int32_t i = 0; i < size.RefRateCount; i++)
            if (size.RefRate[size_t(i)] == ChosenRefreshRate) DropRefreshRate->SetItemIndex(i);
    }
    // In a window the two lists have no say, so changing them matters only while full screen is
    // ticked.
    ButtonApply->SetEnabled(ms->FullScreen() != CheckFullScreen->Checked ||
                            (CheckFullScreen->Checked && (DropResolution->GetItemIndex() != AppliedResolution ||
                                                          DropRefreshRate->GetItemIndex() != AppliedRefreshRate)));
    // Stored last, since the search above still needs the previous choice. If 75 was not offered
    // and 60 got selected, 60 is now the choice, and returning to the old size does not bring 75
    // back.
    const int32_t f = DropRefreshRate->GetItemIndex();
    if (f >= 0 && f < size.RefRateCount) ChosenRefreshRate = size.RefRate[size_t(f)];
}

void TVynMainMenuInterface::ResolutionApply() {
    const TVynResolutions* res = MainHost().GetResolutions();
    TMainSettings* ms = MainHost().GetMainSettings();
    if (!res || !ms || res->Count == 0) return;
    const TScreenResData size = res->GetResolution(std::max(0, DropResolution->GetItemIndex()));
    // The settings are written before the deferred switch is queued. Size and rate are stored even
    // when full screen is unticked.
    ms->SetFullScreen(CheckFullScreen->Checked);
    ms->SetResolution({int16_t(size.Width), int16_t(size.Height), int16_t(ChosenRefreshRate)});
    // The display change rebuilds the application and this screen: it runs after the click.
    MasterControl->Defer([] { MainHost().ToggleFullscreen(true); });
}
