// The JAR library's inflater against zlib: whatever zlib decodes whole, both
// decoding loops decode to the same bytes and the same length, ending after
// the same input byte; what zlib refuses as damaged they refuse; and the two
// loops agree with each other on every input, accepted or not.
#include "FuzzTarget.h"

#include "jarlib/jar_inflate.h"

#include <zlib.h>

#include <cstring>
#include <vector>

namespace {

// More output than any JAR entry the fuzzer needs to build; zlib's result
// beyond it is not compared.
constexpr size_t kOutputCap = size_t(1) << 20;

struct ZlibResult {
    int status = Z_OK;  // Z_STREAM_END when the stream ended
    size_t consumed = 0;
    std::vector<unsigned char> out;
};

ZlibResult zlibInflate(const uint8_t* data, size_t size)
{
    ZlibResult r;
    z_stream s;
    std::memset(&s, 0, sizeof s);
    if (inflateInit2(&s, -15) != Z_OK) {
        r.status = Z_MEM_ERROR;
        return r;
    }
    r.out.resize(kOutputCap + 1);
    s.next_in = const_cast<Bytef*>(data);
    s.avail_in = static_cast<uInt>(size);
    s.next_out = r.out.data();
    s.avail_out = static_cast<uInt>(r.out.size());
    r.status = inflate(&s, Z_FINISH);
    r.consumed = s.total_in;
    r.out.resize(s.total_out);
    inflateEnd(&s);
    return r;
}

// Both loops over the same input and output size: same result, same bytes.
int bothLoops(const uint8_t* in, size_t available, size_t compressedSize, size_t outSize,
              std::vector<unsigned char>& out)
{
    std::vector<unsigned char> fast(outSize), checked(outSize);
    const int a = JAR_inflateBuffer(in, available, compressedSize, fast.data(), outSize, true);
    const int b = JAR_inflateBuffer(in, available, compressedSize, checked.data(), outSize, false);
    VEXU_FUZZ_CHECK(a == b);
    VEXU_FUZZ_CHECK(a == 0 || a == 1);
    if (a == 1 && b == 1) {
        VEXU_FUZZ_CHECK(fast == checked);
    }
    out.swap(a == 1 ? fast : checked);
    return a;
}

}  // namespace

VEXU_FUZZ_TARGET(inflate)
{
    const ZlibResult z = zlibInflate(data, size);
    std::vector<unsigned char> out;
    if (z.status == Z_STREAM_END) {
        const size_t n = z.out.size();
        // The stream as a JAR entry holds it: exactly its compressed bytes.
        VEXU_FUZZ_CHECK(bothLoops(data, z.consumed, z.consumed, n, out) == 1);
        VEXU_FUZZ_CHECK(out == z.out);
        // The whole input as the entry: whole only when nothing follows.
        VEXU_FUZZ_CHECK(bothLoops(data, size, size, n, out) == (z.consumed == size ? 1 : 0));
        // A stated size that is not the stream's is refused.
        VEXU_FUZZ_CHECK(bothLoops(data, z.consumed, z.consumed, n + 1, out) == 0);
        if (n > 0) {
            VEXU_FUZZ_CHECK(bothLoops(data, z.consumed, z.consumed, n - 1, out) == 0);
        }
        // A file cut short goes on with bytes 0xFF: the result is zlib's on
        // the stream so completed.
        const size_t half = z.consumed / 2;
        std::vector<uint8_t> padded(data, data + half);
        padded.resize(z.consumed, 0xFF);
        const ZlibResult p = zlibInflate(padded.data(), padded.size());
        const bool whole = p.status == Z_STREAM_END && p.consumed == z.consumed && p.out.size() == n;
        VEXU_FUZZ_CHECK(bothLoops(data, half, z.consumed, n, out) == (whole ? 1 : 0));
    } else if (z.status == Z_DATA_ERROR) {
        // What zlib refuses is damaged at some byte; no output size makes it whole.
        VEXU_FUZZ_CHECK(bothLoops(data, size, size, z.out.size(), out) == 0);
        VEXU_FUZZ_CHECK(bothLoops(data, size, size, z.out.size() + 1, out) == 0);
    } else if (z.out.size() <= kOutputCap) {
        // Input ends inside the stream: refused, and the loops still agree.
        VEXU_FUZZ_CHECK(bothLoops(data, size, size, z.out.size(), out) == 0);
    }
}
