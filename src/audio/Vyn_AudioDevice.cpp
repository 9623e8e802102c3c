/*
 * Counts the holders of one shared device and context: the first acquire opens both, later ones
 * just raise the count, and the release that brings it to zero tears them down. A failed opening
 * adds no holder and is remembered, so only a successful acquire is paired with a release.
 */
#include "Vyn_AudioDevice.h"

namespace {
const TAudioDeviceOpener* gOpener = nullptr;
ALCdevice* gDevice = nullptr;
ALCcontext* gContext = nullptr;
int gHolders = 0;
TAudioOpenResult gLastFailure = aor_Ok;
bool gFailureReported = true;

// Undoes an opening from whichever step it reached, context before device, because OpenAL won't
// close a device that still has a context.
TAudioOpenResult Fail(TAudioOpenResult R) {
    if (gContext) {
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(gContext);
        gContext = nullptr;
    }
    if (gDevice) alcCloseDevice(gDevice);
    gDevice = nullptr;
    gLastFailure = R;
    gFailureReported = false;
    return R;
}
} // namespace

void SetAudioDeviceOpener(const TAudioDeviceOpener* Opener) {
    gOpener = Opener;
    gLastFailure = aor_Ok;
    gFailureReported = true;
}

TAudioOpenResult AudioDeviceAcquire(bool Retry) {
    if (gHolders > 0) {
        gHolders++;
        return aor_Ok;
    }
    // The stored failure is answered without another opening; Retry or a newly installed opener
    // lets the call go on to try again.
    if (gLastFailure != aor_Ok && !Retry) return gLastFailure;
    gDevice = gOpener && gOpener->OpenDevice ? gOpener->OpenDevice() : alcOpenDevice(nullptr);
    if (!gDevice) return Fail(aor_NoDevice);
    const ALCint* attrs = gOpener && !gOpener->ContextAttributes.empty() ? gOpener->ContextAttributes.data() : nullptr;
    gContext = alcCreateContext(gDevice, attrs);
    if (!gContext) return Fail(aor_NoContext);
    if (!alcMakeContextCurrent(gContext)) return Fail(aor_NotCurrent);
    gLastFailure = aor_Ok;
    gFailureReported = true;
    gHolders = 1;
    return aor_Ok;
}

void AudioDeviceRelease() {
    if (gHolders <= 0) return;
    if (--gHolders > 0) return;
    alcMakeContextCurrent(nullptr);
    if (gContext) alcDestroyContext(gContext);
    if (gDevice) alcCloseDevice(gDevice);
    gContext = nullptr;
    gDevice = nullptr;
}

ALCdevice* AudioDevice() {
    return gHolders > 0 ? gDevice : nullptr;
}

bool AudioDeviceTakeFailureReport() {
    if (gFailureReported) return false;
    gFailureReported = true;
    return true;
}
