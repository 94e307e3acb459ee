// Encrypting the login's credentials line: it runs on the event thread, so it must stay
// far below a frame.
#include "game-loader/utils/LoginCredentials.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

// Public moduli of throwaway keys made for this benchmark (exponent 65537).
const char* const MODULUS_1024 =
    "f242b86629f6b9350cddf6da2debf2f712b52aa5c278d96ee1c11bedbcf7d8a5ad6289701f0d98e57ebff381c084bcd7"
    "8c393d82c66ca9d657566b4af52fd4b9c4e8210e78cd89f83a2e33ca8d80f3ceb96e082fe577bcc6ae9d0921301a6eeb"
    "c00400f2cae0c28d468ee427443abb27142fd51b7d1b26a52baaea5940c34bd1";
const char* const MODULUS_2048 =
    "ae076ac1c13926803951ff378e7b17ced63af38508f5ac2fdbbe94346252f4d794932bd05a527aa5c25ff9c83a0281be"
    "05d78f45d37ad27c56b98d4611685dbd6dde5889dc72c27069980888162da3e0a1478f605bb0a37b9ea05867f3cfa675"
    "f47b15038c27a38c3cad538239ad1110edf4a2daaadb9f122b72b1503cba47f2e5e9e3d21aa4fded845b8a00f21deada"
    "93b91ced2211bb2ee665813212b3297cc79d242ff202fb68086fa009b7ad5c744f7689be5dc0f27c95a23faf085a2640"
    "c0ac89e45558441bb45522c2ccc311b8211e9ebe07e8205981d160d77478e6cde720dfa269aea5ac4df34c512d3965b8"
    "c037ba1c41f52bc06244f01f9e43434d";

std::vector<std::uint8_t> fromHex(const std::string& hex) {
    std::vector<std::uint8_t> out;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        out.push_back(std::uint8_t(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return out;
}

rt::RsaPublicKey key(const char* modulus) {
    return rt::RsaPublicKey::fromModulusExponent(fromHex(modulus), 65537);
}

// A usual line fits one block of a 1024-bit key; a long escaped name takes two.
std::string line(bool longName) {
    std::string name = longName ? std::string(30, 'x') + "çğışöü çğışöü çğışöü" : "oyuncu42";
    return gameloader::credentialsText(name, "0123456789abcdef0123456789abcdef", "4821907", "1001");
}

void Encrypt(benchmark::State& state, const char* modulus, bool longName) {
    auto k = key(modulus);
    std::string text = line(longName);
    for (auto _ : state)
        benchmark::DoNotOptimize(gameloader::encryptCredentials(k, text));
    state.SetLabel(std::to_string(text.size()) + " bytes");
}

} // namespace

BENCHMARK_CAPTURE(Encrypt, key1024_usualName, MODULUS_1024, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Encrypt, key1024_longName, MODULUS_1024, true)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Encrypt, key2048_usualName, MODULUS_2048, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
