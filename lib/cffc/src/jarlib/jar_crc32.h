#ifndef J2ME_JARLIB_JAR_CRC32_H
#define J2ME_JARLIB_JAR_CRC32_H

#include <cstddef>
#include <cstdint>

// The ZIP CRC-32 (reflected polynomial 0xEDB88320, initial value and final
// complement 0xFFFFFFFF). `crc` is the result over the bytes before `data`
// (0 to start), so a buffer may be fed in pieces.
uint32_t JAR_crc32(uint32_t crc, const void* data, size_t length);

// The same CRC one bit at a time: slow, obviously right, the oracle the
// table-driven and carry-less paths are tested against.
uint32_t JAR_crc32Bitwise(uint32_t crc, const void* data, size_t length);

// The table-driven path alone, whatever the processor offers.
uint32_t JAR_crc32Table(uint32_t crc, const void* data, size_t length);

#endif
