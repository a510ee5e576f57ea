#ifndef J2ME_JARLIB_JAR_INFLATE_H
#define J2ME_JARLIB_JAR_INFLATE_H

#include <cstddef>

// The raw DEFLATE (RFC 1951) decoder behind JAR_inflate, over memory.
//
// `in` holds `available` bytes of the entry's compressed data; when that is
// less than `compressedSize` (a file cut short) the stream goes on with bytes
// 0xFF, as it does past the end. Output goes into `out`, exactly `size`
// bytes. Returns 1 when the final block ends after exactly compressedSize
// bytes of input (a partly used last byte counts whole) having written
// exactly `size` bytes; 0 otherwise, with what was written left in `out`.
//
// With `fastLoop` false only the fully checked decoding loop runs; the tests
// compare both loops on the same inputs.
int JAR_inflateBuffer(const unsigned char* in, size_t available, size_t compressedSize,
                      unsigned char* out, size_t size, bool fastLoop = true);

#endif
