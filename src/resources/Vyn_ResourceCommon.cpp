/*
 * Gives the data-file loaders their common steps: a path is resolved without regard to case, the
 * file is read whole and its size tested, and animation counts are cut to the record's room. An
 * empty path stands for a missing file, and LoadDataFile turns it into an EStreamError.
 */
#include "Vyn_ResourceCommon.h"

#include "Vyn_Errors.h"
#include "Vyn_Paths.h"
#include "Vyn_Stream.h"
#include "Vyn_TextLibrary.h"

bool BoundAnimationCount(TVynAnimation& A) {
    int16_t c = A.Count;
    // A count of -3 becomes 0 and 45 becomes 30; 30 itself stays and gives false.
    if (c < 0) c = 0;
    if (c > ANIM_MAX_STEPS) c = ANIM_MAX_STEPS;
    if (c == A.Count) return false;
    A.Count = c;
    return true;
}

void BoundAnimationCount(TVynAnimation& A, const std::string& Where, std::vector<std::string>& Warnings) {
    const int16_t was = A.Count;
    if (BoundAnimationCount(A))
        Warnings.push_back(Where + " step count " + std::to_string(was) + " cut to " +
                           std::to_string(A.Count));
}

std::string FindDataFile(const std::string& FileName) {
    std::string p = FindFileCaseInsensitive(FileName);
    return FileExists(p) ? p : std::string();
}

void LoadDataFile(const std::string& FileName, int64_t MinSize, TVynMemoryStream& S) {
    std::string p = FindDataFile(FileName);
    if (p.empty()) throw EStreamError("Data file not found: \"" + FileName + "\"");
    S.LoadFromFile(p);
    if (S.Size() < MinSize)
        throw EStreamError("Data file \"" + FileName + "\" is too short: " + std::to_string(S.Size()) +
                           " bytes, " + std::to_string(MinSize) + " expected");
}

std::string ResourceText(int Id) {
    // The range is tested before the cast, since 65536 would wrap round to text 0.
    if (gTextLibrary && Id >= 0 && Id <= 65535) return gTextLibrary->GetText(uint16_t(Id));
    return "~~~String " + std::to_string(Id) + " out of range!~~~";
}
