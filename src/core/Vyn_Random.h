#pragma once
// The game random generator: Park-Miller minimal standard on one global seed, stepped with
// Schrage's method. Every decision that must match between computers and replays draws from it;
// the number and order of draws are part of the behaviour.
#include <cstdint>

extern int32_t QorSeed; // 0 until the first SetRandomSeed; valid 1..2147483646

void SetRandomSeed(int32_t Seed);
int32_t GetRandomSeed();
// Advances the seed once; a value in (0, 1).
double SeededRandomFloat();
// 0..N - 1 for N >= 1, 0 for N = 0; one step of the generator in every case.
int32_t SeededRandom(int32_t N);
// -X..+X in steps of 0.0001.
float SeededRandomSymmetric(float X);

// The general random source for choices that do not touch the world (sound variants, the
// interface). Clock-seeded at start-up.
namespace GeneralRandom {
extern uint32_t RandSeed;
void Randomize();
double RandomFloat();      // [0, 1)
int32_t Random(int32_t N); // 0..N - 1, 0 for N <= 0
} // namespace GeneralRandom
