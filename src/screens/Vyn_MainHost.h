#pragma once
// What the screens ask of the program's main object: the single-instance lock, the render area on
// the desktop, the cursor clip, activity, stopping and full screen. The program installs its main
// object; until then (headless runs, tests) the null host answers.
#include "Vyn_Points.h"

class TMainSettings;
class TVynResolutions;

class TVynMainHost {
public:
    virtual ~TVynMainHost() = default;
    virtual bool AcquireInstanceMutex() { return true; }
    virtual void ReleaseInstanceMutex() {}
    // The render panel's client rectangle in desktop coordinates, right and bottom exclusive.
    virtual TVynRect GetPanelScreenRect() const { return {0, 0, 0, 0}; }
    virtual TVynPointI PanelToScreen(TVynPointI P) const { return P; }
    virtual void ApplyCursorClip() {}
    virtual TVynRect GetScreenBounds() const { return {0, 0, 0, 0}; }
    virtual bool IsFormActive() const { return true; }
    // Asks the program to end (after the current event has been handled).
    virtual void Stop() {}
    // Applies the settings' full-screen flag and mode, re-creating the application.
    virtual void ToggleFullscreen(bool ReturnToOptions) {}
    // The display settings and the display modes the options page edits; null without a program.
    virtual TMainSettings* GetMainSettings() { return nullptr; }
    virtual const TVynResolutions* GetResolutions() const { return nullptr; }
    // Keeps the system pointer inside a desktop rectangle (right and bottom exclusive) until
    // ApplyCursorClip puts the normal clip back.
    virtual void ClipCursorTo(const TVynRect& R) {}
    // Moves the system pointer to a desktop point (PanelToScreen's coordinates).
    virtual void SetCursorPos(TVynPointI P) {}
};

// Never null: the null host until the program installs its main object.
TVynMainHost& MainHost();
// Installs a host (not owned); nullptr restores the null one.
void SetMainHost(TVynMainHost* Host);
