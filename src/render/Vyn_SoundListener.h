#pragma once
// Where the sound listener stands: the camera moves it. The audio installs the real one; until
// then the null one keeps nothing.
#include "Vyn_Points.h"

class TVynSoundListener {
public:
    virtual ~TVynSoundListener() = default;
    virtual void SetListenerPosition(TVynPointF Position) = 0;
};

class TVynSoundListenerNull : public TVynSoundListener {
public:
    void SetListenerPosition(TVynPointF) override {}
};

// Never null.
extern TVynSoundListener* gSoundListener;
// Installs a listener (not owned); nullptr restores the null one.
void SetSoundListener(TVynSoundListener* Listener);
