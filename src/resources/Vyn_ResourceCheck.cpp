/*
 * Ends a game start with an EGameError when a data table was not loaded; the tileset is tested
 * first, so with both missing the message names its file.
 */
#include "Vyn_ResourceCheck.h"

#include "Vyn_Errors.h"
#include "Vyn_ResourceMapElements.h"
#include "Vyn_ResourceTileset.h"

void CheckDataForGameStart(const TVynTileset& Tileset, const TVynMapElements& MapElements) {
    if (!Tileset.Loaded())
        throw EGameError("Cannot start a game: the tileset data \"" + Tileset.FileName() +
                         "\" could not be found");
    if (!MapElements.Loaded())
        throw EGameError("Cannot start a game: the map element data \"" + MapElements.FileName() +
                         "\" could not be found");
}
