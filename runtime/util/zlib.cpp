/*
 * Compresses and inflates whole buffers in memory through zlib. The public functions differ in the
 * window bits they hand to deflateWith or inflateOne, which choose zlib, raw or gzip framing. Both
 * helpers loop over a growing output vector, keep their own size_t positions and reload the
 * stream's pointers and uInt counts before each zlib call. gzipInflate calls inflateOne again on
 * the same vector for each further member, so the output ceiling covers the joined result.
 */
#include "runtime/util/zlib.h"

#include "runtime/core/error.h"

#include <zlib.h>

#include <algorithm>
#include <limits>

namespace rt {

namespace {

constexpr int kZlibWindow = 15;
// Negative window bits tell zlib that the data has no header and no checksum.
constexpr int kRawWindow = -15;
// Adding 16 to the window bits selects the gzip header and trailer.
constexpr int kGzipWindow = 16 + 15;

[[noreturn]] void decompressFailed() {
    throw IOError("There was an error decompressing the data.", errnum::DecompressionFailed);
}

// zlib counts in uInt; feed and drain in chunks that fit it.
constexpr std::size_t kMaxChunk = std::numeric_limits<uInt>::max();

std::vector<std::uint8_t> deflateWith(std::span<const std::uint8_t> input, int level, int windowBits) {
    z_stream zs{};
    if (deflateInit2(&zs, level, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw Error("deflate could not start");
    // The bound covers the first chunk; input beyond kMaxChunk relies on the doubling in the loop.
    // The extra 64 bytes also keep the vector from being empty, which doubling could not grow.
    std::vector<std::uint8_t> out(deflateBound(&zs, static_cast<uLong>(std::min(input.size(), kMaxChunk))) +
                                  64);
    std::size_t inPos = 0;
    std::size_t outPos = 0;
    int rc = Z_OK;
    while (rc != Z_STREAM_END) {
        if (outPos == out.size()) out.resize(out.size() * 2);
        std::size_t inChunk = std::min(input.size() - inPos, kMaxChunk);
        std::size_t outChunk = std::min(out.size() - outPos, kMaxChunk);
        zs.next_in = const_cast<Bytef*>(input.data() + inPos);
        zs.avail_in = static_cast<uInt>(inChunk);
        zs.next_out = out.data() + outPos;
        zs.avail_out = static_cast<uInt>(outChunk);
        // Z_FINISH may be passed only when the rest of the input fits this call, or the stream
        // would end early. Empty input finishes at once and still gives a complete stream.
        bool last = inPos + inChunk == input.size();
        rc = deflate(&zs, last ? Z_FINISH : Z_NO_FLUSH);
        // avail_in now holds what zlib left unread, so the difference is what it used; the output
        // count works the same way.
        inPos += inChunk - zs.avail_in;
        outPos += outChunk - zs.avail_out;
        if (rc == Z_STREAM_ERROR) {
            deflateEnd(&zs);
            throw Error("deflate failed");
        }
    }
    deflateEnd(&zs);
    out.resize(outPos);
    return out;
}

// Inflates one stream starting at input[*consumed]; advances *consumed past it.
void inflateOne(std::span<const std::uint8_t> input, std::size_t* consumed, int windowBits,
                std::size_t maxOutput, std::vector<std::uint8_t>& out) {
    z_stream zs{};
    if (inflateInit2(&zs, windowBits) != Z_OK) throw Error("inflate could not start");
    std::size_t inPos = *consumed;
    std::size_t outPos = out.size();
    // Room for one byte past the ceiling tells "exactly at the limit" from "over it".
    const std::size_t hardCap =
        maxOutput == std::numeric_limits<std::size_t>::max() ? maxOutput : maxOutput + 1;
    // The first guess is four times the remaining input and at least 64 KiB: 1,000 bytes start
    // with 65,536, 100,000 bytes with 400,000. hardCap may cut it lower.
    std::size_t guess = std::max<std::size_t>(outPos + (input.size() - inPos) * 4, outPos + 64 * 1024);
    out.resize(std::min(guess, hardCap));
    int rc = Z_OK;
    for (;;) {
        if (outPos == out.size()) {
            // A full buffer at hardCap means the output is over the limit. With maxOutput 100 the
            // buffer stops at 101 bytes: a 100-byte result ends inside it, a longer one fills it
            // and is refused below.
            if (out.size() >= hardCap) break;
            out.resize(std::min(std::max<std::size_t>(out.size() * 2, 64 * 1024), hardCap));
        }
        std::size_t inChunk = std::min(input.size() - inPos, kMaxChunk);
        std::size_t outChunk = std::min(out.size() - outPos, kMaxChunk);
        zs.next_in = const_cast<Bytef*>(input.data() + inPos);
        zs.avail_in = static_cast<uInt>(inChunk);
        zs.next_out = out.data() + outPos;
        zs.avail_out = static_cast<uInt>(outChunk);
        rc = inflate(&zs, Z_NO_FLUSH);
        std::size_t usedIn = inChunk - zs.avail_in;
        std::size_t madeOut = outChunk - zs.avail_out;
        inPos += usedIn;
        outPos += madeOut;
        if (rc == Z_STREAM_END) break;
        if (rc == Z_BUF_ERROR && usedIn == 0 && madeOut == 0 && inPos == input.size()) break; // truncated
        if (rc != Z_OK && rc != Z_BUF_ERROR) break;                                           // corrupt
    }
    inflateEnd(&zs);
    // Leaving the loop at hardCap keeps rc at Z_OK, so that case fails here too, as does a stream
    // that asks for a preset dictionary.
    if (rc != Z_STREAM_END || outPos > maxOutput) {
        out.clear();
        decompressFailed();
    }
    out.resize(outPos);
    *consumed = inPos;
}

} // namespace

std::vector<std::uint8_t> zlibCompress(std::span<const std::uint8_t> input, int level) {
    return deflateWith(input, level, kZlibWindow);
}

std::vector<std::uint8_t> deflateRaw(std::span<const std::uint8_t> input, int level) {
    return deflateWith(input, level, kRawWindow);
}

std::vector<std::uint8_t> zlibInflate(std::span<const std::uint8_t> input, std::size_t maxOutput) {
    std::vector<std::uint8_t> out;
    std::size_t consumed = 0;
    inflateOne(input, &consumed, kZlibWindow, maxOutput, out);
    return out;
}

std::vector<std::uint8_t> inflateRaw(std::span<const std::uint8_t> input, std::size_t maxOutput) {
    std::vector<std::uint8_t> out;
    std::size_t consumed = 0;
    inflateOne(input, &consumed, kRawWindow, maxOutput, out);
    return out;
}

std::vector<std::uint8_t> gzipInflate(std::span<const std::uint8_t> input, std::size_t maxOutput) {
    std::vector<std::uint8_t> out;
    std::size_t consumed = 0;
    // The first member is required, so empty input throws here. A later member that is broken also
    // throws, and the members before it are lost with it.
    inflateOne(input, &consumed, kGzipWindow, maxOutput, out);
    // Another member follows only when its magic does; padding zeros after a body are common.
    while (input.size() - consumed >= 2 && input[consumed] == 0x1f && input[consumed + 1] == 0x8b)
        inflateOne(input, &consumed, kGzipWindow, maxOutput, out);
    return out;
}

} // namespace rt
