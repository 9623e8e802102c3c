#pragma once
// The one millisecond clock: 32-bit, counting from boot, replaceable by tests.
#include <cstdint>

class TVynClock {
public:
    virtual ~TVynClock() = default;
    virtual uint32_t NowMs() = 0;
};

// CLOCK_MONOTONIC in milliseconds, wrapping at 2^32.
class TVynSystemClock : public TVynClock {
public:
    uint32_t NowMs() override;
};

// Installs a clock (nullptr restores the system clock); the caller keeps ownership.
void SetClock(TVynClock* Clock);
TVynClock& GetClock();

// The system's millisecond clock, 32-bit unsigned, wrapping.
uint32_t GetTimeMs();
