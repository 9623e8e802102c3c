/*
 * Builds the list of usable full-screen modes and switches the window's display mode to one of
 * them and back. The list reads modes by index from a display-mode source until that reports no
 * more, filters them, groups the refresh rates under each size and sorts both levels. Lookups
 * return positions in this sorted list, which is built once in the constructor. The SDL source
 * works on display 0, and its queries return false while the video system is down.
 */
#include "Vyn_Resolutions.h"

#include <SDL.h>

#include "Vyn_Errors.h"
#include "Vyn_PlatformWindow.h"

TVynSDLDisplayModes::TVynSDLDisplayModes(TVynWindow* Window) : FWindow(Window) {
    // Video is started only when nobody has done so, and FVideo records a successful start, so the
    // destructor quits only what this object began. A failed start is not raised; the list simply
    // stays empty.
    if (!SDL_WasInit(SDL_INIT_VIDEO)) FVideo = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
}

TVynSDLDisplayModes::~TVynSDLDisplayModes() {
    if (FVideo) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

// The depth as the memory a pixel takes: a desktop of 8 bits per colour channel is 32 bits.
static TVynDisplayMode FromSDL(const SDL_DisplayMode& M) {
    // Counts stored bytes, not colour bits: a format with 24 colour bits kept in 4 bytes gives 4 *
    // 8 = 32, which ResolutionAllowed requires.
    return {M.w, M.h, int32_t(SDL_BYTESPERPIXEL(M.format)) * 8, M.refresh_rate};
}

bool TVynSDLDisplayModes::GetMode(int32_t Index, TVynDisplayMode& Mode) {
    // SDL_GetNumDisplayModes is negative on failure, so the range test then rejects any index too.
    if (!SDL_WasInit(SDL_INIT_VIDEO) || Index < 0 || Index >= SDL_GetNumDisplayModes(0)) return false;
    SDL_DisplayMode m;
    if (SDL_GetDisplayMode(0, Index, &m) != 0) return false;
    Mode = FromSDL(m);
    return true;
}

bool TVynSDLDisplayModes::GetDesktopMode(TVynDisplayMode& Mode) {
    SDL_DisplayMode m;
    if (!SDL_WasInit(SDL_INIT_VIDEO) || SDL_GetDesktopDisplayMode(0, &m) != 0) return false;
    Mode = FromSDL(m);
    return true;
}

void TVynSDLDisplayModes::SetFullScreenMode(const TVynDisplayMode& Mode) {
    if (!FWindow) return;
    // The pixel format stays zero, which leaves the choice to SDL; Mode.BitsPerPixel is not passed
    // on.
    SDL_DisplayMode want{};
    want.w = Mode.Width;
    want.h = Mode.Height;
    want.refresh_rate = Mode.RefreshRate;
    SDL_DisplayMode closest;
    // The listed mode of that size and rate in the display's own pixel format.
    if (!SDL_GetClosestDisplayMode(0, &want, &closest)) return;
    SDL_SetWindowDisplayMode(FWindow->Handle(), &closest);
}

void TVynSDLDisplayModes::RestoreDesktopMode() {
    SDL_DisplayMode desktop;
    if (!FWindow || SDL_GetDesktopDisplayMode(0, &desktop) != 0) return;
    SDL_SetWindowDisplayMode(FWindow->Handle(), &desktop);
}

TVynResolutions::TVynResolutions(TVynDisplayModes& Modes) : FModes(Modes) {
    ReadAvailable();
    SortAvailable();
}

TVynResolutions::~TVynResolutions() { RestoreResolution(); }

bool TVynResolutions::ResolutionAllowed(const TVynDisplayMode& Mode) {
    // The strict comparison also rejects square modes. A negative refresh rate passes here, so
    // ReadAvailable and PickDefault both test its range themselves.
    return Mode.BitsPerPixel == 32 && Mode.Width > Mode.Height && Mode.Width >= 1024 && Mode.Height >= 576 &&
           Mode.RefreshRate != 0;
}

void TVynResolutions::ReadAvailable() {
    Count = 0;
    Items.clear();
    TVynDisplayMode m;
    // The first false from GetMode ends the list, so a source must number its modes without gaps.
    for (int32_t i = 0; FModes.GetMode(i, m); i++) {
        // The settings keep a mode in signed 16-bit fields: a larger one could never be chosen.
        if (!ResolutionAllowed(m) || m.Width > 32767 || m.Height > 32767 || m.RefreshRate < 0 ||
            m.RefreshRate > 32767)
            continue;
        // Looks for an item of the same size; k equal to Count means there is none yet. Reading
        // 1920 x 1080 at 60, 144 and 60 again leaves one item with the rates 60 and 144.
        int32_t k = 0;
        while (k < Count && !(Items[size_t(k)].Width == m.Width && Items[size_t(k)].Height == m.Height)) k++;
        if (k == Count) {
            Items.push_back({uint16_t(m.Width), uint16_t(m.Height), 0, {}});
            Count++;
        }
        TScreenResData& r = Items[size_t(k)];
        bool listed = false;
        for (uint16_t rate : r.RefRate) listed = listed || rate == m.RefreshRate;
        if (!listed) {
            r.RefRate.push_back(uint16_t(m.RefreshRate));
            // Must stay equal to RefRate.size(), since FindResolutionIDs uses it as its loop
            // bound.
            r.RefRateCount++;
        }
    }
}

void TVynResolutions::SortAvailable() {
    // Orders by width, then height: 1280 x 720 comes before 1280 x 800, and both before 1366 x
    // 768.
    auto before = [](const TScreenResData& A, const TScreenResData& B) {
        return A.Width < B.Width || (A.Width == B.Width && A.Height < B.Height);
    };
    for (int32_t i = 0; i < Count; i++) {
        std::vector<uint16_t>& rates = Items[size_t(i)].RefRate;
        // Insertion sort into ascending order: 144, 60, 75 becomes 60, 144, 75 and then 60, 75,
        // 144. It has to finish before the item moves, because rates refers to slot i and not to
        // the item itself.
        for (size_t j = 1; j < rates.size(); j++)
            for (size_t k = j; k > 0 && rates[k] < rates[k - 1]; k--) std::swap(rates[k], rates[k - 1]);
        // The items before i are already in order, so the new one sinks to its place by swaps with
        // its neighbour.
        for (int32_t k = i; k > 0 && before(Items[size_t(k)], Items[size_t(k - 1)]); k--)
            std::swap(Items[size_t(k)], Items[size_t(k - 1)]);
    }
}

TScreenResData TVynResolutions::GetResolution(int32_t Index) const {
    VYN_ASSERT(Index >= 0 && Index < Count, "Assertion failure");
    return Items[size_t(Index)];
}

void TVynResolutions::FindResolutionIDs(const TScreenRes& Res, int32_t& ResIndex, int32_t& RefRateIndex) const {
    // Both outputs are set on every path and change together, so testing one of them is enough, as
    // IsSupported does. A setting of -1s matches nothing, since listed sizes are positive.
    ResIndex = -1;
    RefRateIndex = -1;
    for (int32_t i = 0; i < Count; i++) {
        const TScreenResData& r = Items[size_t(i)];
        if (r.Width != Res.Width || r.Height != Res.Height) continue;
        for (int32_t j = 0; j < r.RefRateCount; j++)
            if (r.RefRate[size_t(j)] == Res.RefreshRate) {
                ResIndex = i;
                RefRateIndex = j;
                return;
            }
        return; // the first size of that width and height decides
    }
}

bool TVynResolutions::IsSupported(const TScreenRes& Res) const {
    int32_t res, rate;
    FindResolutionIDs(Res, res, rate);
    return rate != -1;
}

void TVynResolutions::ApplyResolution(const TScreenRes& Res) {
    VYN_ASSERT(IsSupported(Res), "Assertion failure");
    // The depth can be fixed at 32 because no other depth gets into the list.
    FModes.SetFullScreenMode({Res.Width, Res.Height, 32, Res.RefreshRate});
    Changed = true;
}

void TVynResolutions::RestoreResolution() {
    // Clearing the flag afterwards makes a repeated call harmless, including the one from the
    // destructor.
    if (!Changed) return;
    FModes.RestoreDesktopMode();
    Changed = false;
}

void TVynResolutions::PickDefault(TScreenRes& Res) const {
    TVynDisplayMode desktop;
    // The desktop mode is held to the same limits as the list but is not looked up in it, so a
    // caller still needs IsSupported before applying the result.
    if (FModes.GetDesktopMode(desktop) && ResolutionAllowed(desktop) && desktop.Width <= 32767 &&
        desktop.Height <= 32767 && desktop.RefreshRate > 0 && desktop.RefreshRate <= 32767)
        Res = {int16_t(desktop.Width), int16_t(desktop.Height), int16_t(desktop.RefreshRate)};
    else if (Count > 0)
        Res = {int16_t(Items[0].Width), int16_t(Items[0].Height), int16_t(Items[0].RefRate[0])};
    else
        Res = {-1, -1, -1};
}
