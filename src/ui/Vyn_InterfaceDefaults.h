#pragma once
// The base of the three screens: one master control, and the input and paint calls that the
// game application and the running game hand to the active screen.
#include <cstdint>
#include <memory>

#include "Vyn_Controls.h"

class TVynUserInterface {
public:
    TVynUserInterface(uint16_t ScreenX, uint16_t ScreenY);
    virtual ~TVynUserInterface();
    TVynUserInterface(const TVynUserInterface&) = delete;
    TVynUserInterface& operator=(const TVynUserInterface&) = delete;

    TVynMasterControl* MasterControl; // owned

    virtual void KeyDown(uint16_t Key, TShiftState Shift) = 0;
    virtual void KeyUp(uint16_t Key, TShiftState Shift) = 0;
    virtual void MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y);
    virtual void MouseMove(TShiftState Shift, int32_t X, int32_t Y);
    // The base only moves the pointer; each screen adds the master control's release.
    virtual void MouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y);
    virtual void Resize(uint16_t X, uint16_t Y) = 0;
    virtual void UpdateState(uint32_t aTickCount) = 0;
    virtual void Paint();

    void KeyPress(char Key);
    void MouseWheel(TShiftState Shift, int32_t WheelDelta, int32_t X, int32_t Y);
};

// Runs what the screen's handlers deferred (freeing the screen among it). The owner calls it
// after every event and timer call it handed to the screen; Screen may be freed on return, so
// the owner drops its pointer when the deferred work said so.
void RunDeferredActions(TVynUserInterface* Screen);
