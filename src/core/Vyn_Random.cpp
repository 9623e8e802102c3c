/*
 * Runs two separate generators, each on its own global seed. SW_SEEDED_RANDOM decides which one
 * serves the seeded functions; when it is off they read and advance GeneralRandom::RandSeed
 * instead.
 */
#include "Vyn_Random.h"

#include <string>

#include "Vyn_Clock.h"
#include "Vyn_Defaults.h"
#include "Vyn_Errors.h"
#include "Vyn_Math.h"

int32_t QorSeed = 0;

static void CheckSeed(int32_t Seed) {
    VYN_ASSERT(Seed >= 1 && Seed <= 2147483646, "QorSeed initialised incorrectly: " + std::to_string(Seed));
}

void SetRandomSeed(int32_t Seed) {
    if (!SW_SEEDED_RANDOM) {
        GeneralRandom::RandSeed = uint32_t(Seed);
        return;
    }
    CheckSeed(Seed);
    QorSeed = Seed;
}

int32_t GetRandomSeed() {
    return SW_SEEDED_RANDOM ? QorSeed : int32_t(GeneralRandom::RandSeed);
}

double SeededRandomFloat() {
    if (!SW_SEEDED_RANDOM) return GeneralRandom::RandomFloat();
    CheckSeed(QorSeed);
    // Splitting the seed keeps both products within int32_t. Seed 127773 gives hi 1, lo 0 and t
    // -2836, which wraps to 2147480811.
    int32_t hi = QorSeed / 127773;
    int32_t lo = QorSeed % 127773;
    int32_t t = 16807 * lo - 2836 * hi;
    QorSeed = t > 0 ? t : t + 2147483647;
    return double(QorSeed) / 2147483647.0;
}

int32_t SeededRandom(int32_t N) {
    return Trunc(SeededRandomFloat() * N);
}

float SeededRandomSymmetric(float X) {
    // For X = 0.5 the draw is 0..10000, scaled to 0..1 and shifted to -0.5..0.5.
    float scaled = X * 20000.0f;
    return float(double(SeededRandom(Round(scaled) + 1)) / 10000.0 - double(X));
}

namespace GeneralRandom {
uint32_t RandSeed = 0;

void Randomize() {
    RandSeed = GetTimeMs();
}

static uint32_t Step() {
    RandSeed = RandSeed * 134775813u + 1u;
    return RandSeed;
}

double RandomFloat() {
    return double(Step()) / 4294967296.0;
}

int32_t Random(int32_t N) {
    // Returns without advancing the seed.
    if (N <= 0) return 0;
    // The product's high half scales the draw: 2147483648 with N = 6 gives 3.
    return int32_t((uint64_t(Step()) * uint64_t(N)) >> 32);
}
} // namespace GeneralRandom
