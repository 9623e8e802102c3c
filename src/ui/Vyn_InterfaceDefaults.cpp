/*
 * Passes a screen's input and paint calls on to the one master control that it creates and
 * deletes. The argument order differs on the way: screens take button and shift first, the master
 * control takes the coordinates first. A press moves the pointer beforehand, so the control tree
 * knows the new position when the press arrives.
 */
#include "Vyn_InterfaceDefaults.h"

TVynUserInterface::TVynUserInterface(uint16_t ScreenX, uint16_t ScreenY)
    : MasterControl(new TVynMasterControl) {}

TVynUserInterface::~TVynUserInterface() {
    delete MasterControl;
    MasterControl = nullptr;
}

void TVynUserInterface::MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) {
    MasterControl->MouseMove(X, Y, Shift);
    MasterControl->MouseDown(X, Y, Shift, Button);
}

void TVynUserInterface::MouseMove(TShiftState Shift, int32_t X, int32_t Y) {
    MasterControl->MouseMove(X, Y, Shift);
}

void TVynUserInterface::MouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) {
    MasterControl->MouseMove(X, Y, Shift);
}

void TVynUserInterface::Paint() {
    MasterControl->Paint();
}

void TVynUserInterface::KeyPress(char Key) {
    MasterControl->KeyPress(Key);
}

void TVynUserInterface::MouseWheel(TShiftState Shift, int32_t WheelDelta, int32_t X, int32_t Y) {
    MasterControl->MouseWheel(X, Y, WheelDelta);
}

void RunDeferredActions(TVynUserInterface* Screen) {
    // Nothing may read Screen after this call.
    if (Screen && Screen->MasterControl) Screen->MasterControl->RunDeferred();
}
