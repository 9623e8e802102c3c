#pragma once
// Pieces shared by the data-file loaders: the animation record, colours, file reading and texts.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

class TVynMemoryStream;

constexpr int ANIM_MAX_STEPS = 30;

#pragma pack(push, 1)
// The 70-byte animation record of houses.dat, unit.dat and mapelem.dat. Sprite numbers are
// stored one less than their index in the sprite set.
struct TVynAnimation {
    int16_t Step[ANIM_MAX_STEPS];
    int16_t Count; // steps used
    int32_t MoveX;
    int32_t MoveY;
};
#pragma pack(pop)
static_assert(sizeof(TVynAnimation) == 70);

// A file may claim more steps than the record holds; every reader cuts the count to 0..30 so no
// consumer indexes past Step. Returns true when the count had to be changed.
bool BoundAnimationCount(TVynAnimation& A);
// The same, adding "<Where> step count <was> cut to <now>" to Warnings when the count changed.
void BoundAnimationCount(TVynAnimation& A, const std::string& Where, std::vector<std::string>& Warnings);

struct TRGB {
    uint8_t R, G, B;
};

// Reads a whole data file into S, finding it case-insensitively. Raises EStreamError naming the
// file when it cannot be read or holds fewer than MinSize bytes. The caller checks existence.
void LoadDataFile(const std::string& FileName, int64_t MinSize, TVynMemoryStream& S);

// Finds a data file case-insensitively; empty when it does not exist.
std::string FindDataFile(const std::string& FileName);

// Text Id of the text library (gTextLibrary); while none is open, the out-of-range text an empty
// library would give.
std::string ResourceText(int Id);
