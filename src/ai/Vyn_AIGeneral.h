#pragma once
// The computer player's military commander: a place kept for it, with no state of its own.
#include <cstdint>

class TVynMemoryStream;
struct TVynPlayerAISetup;

class TVynGeneral {
public:
    TVynGeneral(int8_t PlayerIndex, const TVynPlayerAISetup& Setup) {}
    // Nothing is kept, so nothing is written or read.
    void Save(TVynMemoryStream& S) const {}
    void Load(TVynMemoryStream& S) {}
};
