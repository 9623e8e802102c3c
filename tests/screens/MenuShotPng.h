#pragma once
// Writes a read-back frame as an opaque PNG, apart from the controls' headers (the resources'
// image record and the image control share a name).
#include <cstdint>
#include <string>
#include <vector>

void SaveMenuShotPNG(const std::string& FileName, int32_t Width, int32_t Height,
                     const std::vector<uint32_t>& Pixels);
