#pragma once
// The check a game start makes before it builds a world on the data tables.
class TVynTileset;
class TVynMapElements;

// Raises EGameError with a message naming the file when the tileset or the map elements were not
// loaded (a missing pattern.dat or mapelem.dat), so the start ends on the error page instead of
// playing on empty tables.
void CheckDataForGameStart(const TVynTileset& Tileset, const TVynMapElements& MapElements);
