#pragma once
// Writes a read-back frame as an opaque PNG. Kept apart from the controls' headers: the image
// record of the resources library and the image control share a name.
#include <cstdint>
#include <string>
#include <vector>

void SaveFramePNG(const std::string& FileName, int32_t Width, int32_t Height,
                  const std::vector<uint32_t>& Pixels);
