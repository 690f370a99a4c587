/*
 * Reads and writes little-endian 16- and 32-bit fields in byte buffers, with the low byte first.
 */
#pragma once
// Little-endian fields of the parameter image, the frames and the files.

#include <cstdint>

namespace bytes {

// Bytes 0x34, 0x12 give 0x1234; bytes 0xFF, 0xFF give -1 signed and 65535 unsigned.
inline int16_t GetI16(const uint8_t* p) { return static_cast<int16_t>(p[0] | (p[1] << 8)); }
inline uint16_t GetU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
// Only the low 16 bits of v are stored, so -1 writes 0xFF, 0xFF.
inline void PutI16(uint8_t* p, int v) {
  p[0] = static_cast<uint8_t>(v & 0xFF);
  p[1] = static_cast<uint8_t>((v >> 8) & 0xFF);
}

inline uint32_t GetU32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}
inline void PutU32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

}  // namespace bytes
