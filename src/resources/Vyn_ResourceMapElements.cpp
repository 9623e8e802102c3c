/*
 * Reads map element records into a local array, cuts bad step counts there, and only then copies
 * them over gMapElem and rebuilds the two lookup lists between object ids and their places among
 * the valid objects.
 */
#include "Vyn_ResourceMapElements.h"

#include <cstring>

#include "Vyn_Log.h"
#include "Vyn_Stream.h"
#include "Vyn_Utils.h"

TVynMapElement gMapElem[MAP_ELEM_COUNT] = {};

void ResetMapElements() {
    std::memset(gMapElem, 0, sizeof(gMapElem));
}

bool TVynMapElements::LoadFromFile(const std::string& FileName) {
    std::string path = FindDataFile(FileName);
    if (path.empty()) {
        if (!FLoaded) FFileName = FileName; // what a game start will report as missing
        return false;
    }

    TVynMemoryStream s;
    LoadDataFile(path, MAPELEM_DAT_SIZE, s);
    TVynMapElement recs[MAP_ELEM_FILE_COUNT];
    s.ReadBuffer(recs, sizeof(recs));

    Warnings.clear();
    for (int i = 0; i < MAP_ELEM_FILE_COUNT; i++)
        BoundAnimationCount(recs[i].Anim, FileName + ": map element " + std::to_string(i), Warnings);
    for (const std::string& w : Warnings) LogLine(w);

    std::memcpy(gMapElem, recs, sizeof(recs));
    CRC = Adler32OfStream(s);

    ValidCount = 0;
    std::memset(ValidToObject, 0, sizeof(ValidToObject));
    std::memset(ObjectToValid, 0, sizeof(ObjectToValid));
    for (int id = 1; id <= 254; id++) {
        if (!IsValidObject(gMapElem[id])) continue;
        ValidToObject[ValidCount] = uint8_t(id);
        // An invalid id keeps 0, which is also the place of the first valid object, so check
        // IsValidObject before trusting a 0. If ids 3 and 7 are the first valid ones, they get
        // places 0 and 1.
        ObjectToValid[id] = ValidCount;
        ValidCount++;
    }
    FLoaded = true;
    FFileName = FileName;
    return true;
}
