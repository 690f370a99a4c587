#pragma once
// Fixed-size files (presets, simulator states) are mostly valid records whose
// values matter: besides the raw input, a target also tries a valid file
// with the input written over it. The input's first three bytes give the
// offset (little-endian, wrapped to the file), the rest are written there.

#include <cstddef>
#include <cstdint>
#include <vector>

inline std::vector<uint8_t> overlaid(std::vector<uint8_t> file, const uint8_t* data, size_t size)
{
    if (size < 3 || file.empty())
        return file;
    const size_t offset = (data[0] | data[1] << 8 | data[2] << 16) % file.size();
    for (size_t i = 3; i < size && offset + i - 3 < file.size(); ++i)
        file[offset + i - 3] = data[i];
    return file;
}
