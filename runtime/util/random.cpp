/*
 * Derives doubles, bounded integers and byte blocks from a source of 64-bit words. The base class
 * does the deriving, and a subclass supplies nextU64: one from OpenSSL, one from a seeded
 * generator. The free functions at the end share a single OpenSSL-backed source.
 */
#include "runtime/util/random.h"

#include "runtime/core/error.h"

#include <openssl/rand.h>

#include <algorithm>
#include <climits>
#include <cstring>

namespace rt {

double RandomSource::nextDouble() {
    // Keeps the top 53 bits, which a double holds exactly; the largest result is 1 - 2^-53, so 1
    // is not reached.
    return static_cast<double>(nextU64() >> 11) * 0x1.0p-53;
}

std::int64_t RandomSource::nextInt(std::int64_t lo, std::int64_t hi) {
    if (hi <= lo) throw ArgumentError("random range is empty");
    // Unsigned subtraction gives the right width even across zero: -5 to 5 is 10. Then 2^64 % 10
    // is 6, so the six highest words are rejected; a span of 8 rejects none.
    const std::uint64_t span = static_cast<std::uint64_t>(hi) - static_cast<std::uint64_t>(lo);
    // Reject the top sliver that would make low values more likely.
    const std::uint64_t limit = UINT64_MAX - (UINT64_MAX % span + 1) % span;
    std::uint64_t v;
    do {
        v = nextU64();
    } while (v > limit);
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(lo) + v % span);
}

void RandomSource::fill(std::span<std::uint8_t> out) {
    std::size_t i = 0;
    while (i < out.size()) {
        std::uint64_t v = nextU64();
        std::size_t n = std::min(out.size() - i, sizeof v);
        // The unused part of the last word is dropped: 10 bytes take two words and lose 6 bytes.
        std::memcpy(out.data() + i, &v, n);
        i += n;
    }
}

void SystemRandom::fill(std::span<std::uint8_t> out) {
    std::size_t i = 0;
    while (i < out.size()) {
        std::size_t n = std::min<std::size_t>(out.size() - i, INT_MAX);
        if (RAND_bytes(out.data() + i, static_cast<int>(n)) != 1) throw Error("secure random source failed");
        i += n;
    }
}

std::uint64_t SystemRandom::nextU64() {
    std::uint64_t v;
    std::uint8_t b[sizeof v];
    // Relies on the override above. The base fill calls nextU64 and would recurse without end.
    fill(b);
    std::memcpy(&v, b, sizeof v);
    return v;
}

SeededRandom::SeededRandom(std::uint64_t seed) {
    // splitmix64 spreads any seed, 0 included, over the whole state.
    for (auto& word : s_) {
        std::uint64_t z = (seed += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        word = z ^ (z >> 31);
    }
}

std::uint64_t SeededRandom::nextU64() {
    auto rotl = [](std::uint64_t x, int k) { return (x << k) | (x >> (64 - k)); };
    // The result and t both need s_[1] as it was before the steps below change it.
    const std::uint64_t result = rotl(s_[1] * 5, 7) * 9;
    const std::uint64_t t = s_[1] << 17;
    s_[2] ^= s_[0];
    s_[3] ^= s_[1];
    s_[1] ^= s_[2];
    s_[0] ^= s_[3];
    s_[2] ^= t;
    s_[3] = rotl(s_[3], 45);
    return result;
}

RandomSource& systemRandom() {
    static SystemRandom source;
    return source;
}

double randomDouble() {
    return systemRandom().nextDouble();
}

std::int64_t randomInt(std::int64_t lo, std::int64_t hi) {
    return systemRandom().nextInt(lo, hi);
}

std::vector<std::uint8_t> randomBytes(std::size_t n) {
    std::vector<std::uint8_t> out(n);
    systemRandom().fill(out);
    return out;
}

} // namespace rt
