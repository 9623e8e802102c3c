#pragma once
// The display modes the game may run full screen in: listed once, sorted, a default picked, one
// applied for the full-screen window and the desktop mode given back.
#include <cstdint>
#include <vector>

#include "Vyn_Settings.h"

class TVynWindow;

// One mode as the display system reports it.
struct TVynDisplayMode {
    int32_t Width = 0;
    int32_t Height = 0;
    int32_t BitsPerPixel = 0;
    int32_t RefreshRate = 0; // 0 when the system does not know it
};

// What the list needs of the display system; the tests give it a fake one.
class TVynDisplayModes {
public:
    virtual ~TVynDisplayModes() = default;
    // Mode Index (0, 1, 2 ...); false when the system has no such mode.
    virtual bool GetMode(int32_t Index, TVynDisplayMode& Mode) = 0;
    // False when the system cannot tell.
    virtual bool GetDesktopMode(TVynDisplayMode& Mode) = 0;
    // For full-screen use only: the desktop mode stays what it was.
    virtual void SetFullScreenMode(const TVynDisplayMode& Mode) = 0;
    virtual void RestoreDesktopMode() = 0;
};

// The modes of the first display through SDL2. A mode applies to the game window while it is full
// screen; without a window only the list and the desktop mode are read.
class TVynSDLDisplayModes : public TVynDisplayModes {
public:
    explicit TVynSDLDisplayModes(TVynWindow* Window = nullptr);
    ~TVynSDLDisplayModes() override;
    TVynSDLDisplayModes(const TVynSDLDisplayModes&) = delete;
    TVynSDLDisplayModes& operator=(const TVynSDLDisplayModes&) = delete;

    bool GetMode(int32_t Index, TVynDisplayMode& Mode) override;
    bool GetDesktopMode(TVynDisplayMode& Mode) override;
    void SetFullScreenMode(const TVynDisplayMode& Mode) override;
    void RestoreDesktopMode() override;

private:
    TVynWindow* FWindow;
    bool FVideo = false; // this object started the video system
};

struct TScreenResData {
    uint16_t Width = 0;
    uint16_t Height = 0;
    int32_t RefRateCount = 0;
    std::vector<uint16_t> RefRate;
};

class TVynResolutions {
public:
    // Lists and sorts the modes of Modes, which must outlive this object.
    explicit TVynResolutions(TVynDisplayModes& Modes);
    ~TVynResolutions(); // gives the desktop mode back
    TVynResolutions(const TVynResolutions&) = delete;
    TVynResolutions& operator=(const TVynResolutions&) = delete;

    int32_t Count = 0;
    std::vector<TScreenResData> Items;
    bool Changed = false; // this object switched the display mode

    // 32 bits per pixel, landscape, at least 1024 x 576, with a refresh rate.
    static bool ResolutionAllowed(const TVynDisplayMode& Mode);

    TScreenResData GetResolution(int32_t Index) const;
    // -1, -1 when the setting's size or its rate is not listed.
    void FindResolutionIDs(const TScreenRes& Res, int32_t& ResIndex, int32_t& RefRateIndex) const;
    bool IsSupported(const TScreenRes& Res) const;
    // Res must be supported.
    void ApplyResolution(const TScreenRes& Res);
    void RestoreResolution();
    // The desktop mode when it qualifies, else the first listed size at its lowest rate, else -1s.
    void PickDefault(TScreenRes& Res) const;

private:
    TVynDisplayModes& FModes;
    void ReadAvailable();
    void SortAvailable();
};
