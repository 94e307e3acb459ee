#pragma once
// Random numbers. The free functions draw from the operating system's secure generator;
// code that must be reproducible in tests takes a RandomSource and is handed a SeededRandom.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace rt {

class RandomSource {
public:
    virtual ~RandomSource() = default;
    virtual std::uint64_t nextU64() = 0;
    // In [0, 1), with 53 random bits.
    double nextDouble();
    // In [lo, hi): hi is excluded. ArgumentError when hi <= lo.
    std::int64_t nextInt(std::int64_t lo, std::int64_t hi);
    virtual void fill(std::span<std::uint8_t> out);
};

// The secure generator (OpenSSL RAND_bytes).
class SystemRandom final : public RandomSource {
public:
    std::uint64_t nextU64() override;
    void fill(std::span<std::uint8_t> out) override;
};

// Deterministic: the same seed gives the same sequence on every machine (xoshiro256**).
class SeededRandom final : public RandomSource {
public:
    explicit SeededRandom(std::uint64_t seed);
    std::uint64_t nextU64() override;

private:
    std::uint64_t s_[4];
};

// The process-wide secure source.
RandomSource& systemRandom();

double randomDouble();                                    // [0, 1)
std::int64_t randomInt(std::int64_t lo, std::int64_t hi); // [lo, hi)
std::vector<std::uint8_t> randomBytes(std::size_t n);

} // namespace rt
