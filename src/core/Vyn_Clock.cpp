/*
 * Serves millisecond time through one replaceable clock pointer, which starts at the system clock
 * and is never null, so callers need no check.
 */
#include "Vyn_Clock.h"

#include <ctime>

uint32_t TVynSystemClock::NowMs() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return uint32_t(uint64_t(ts.tv_sec) * 1000u + uint64_t(ts.tv_nsec) / 1000000u);
}

static TVynSystemClock gSystemClock;
static TVynClock* gClock = &gSystemClock;

void SetClock(TVynClock* Clock) {
    gClock = Clock ? Clock : &gSystemClock;
}
TVynClock& GetClock() {
    return *gClock;
}
uint32_t GetTimeMs() {
    return gClock->NowMs();
}
