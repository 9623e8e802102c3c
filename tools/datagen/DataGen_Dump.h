#pragma once
// Readable text of a data file as the game's own loaders read it, one record a line.
#include <string>

// Knows the palettes (by their file names), pattern.dat, mapelem.dat, houses.dat and unit.dat,
// by the file's name in any case. Raises EGameError for another file, and passes on the loaders'
// errors (a short file, a missing file).
std::string DumpDataFile(const std::string& FileName);
