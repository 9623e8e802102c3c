#pragma once
// Writes a read-back frame as an opaque PNG; apart from the controls' headers, whose image
// control shares a name with the resources' image record.
#include <cstdint>
#include <string>
#include <vector>

void SaveScreenPNG(const std::string& FileName, int32_t Width, int32_t Height, const std::vector<uint32_t>& Pixels);
