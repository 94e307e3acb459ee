// One side of the text-digest pair: the framework's text MD5 ("ours", of an ASCII text or
// of a text with Turkish letters) against the library's MD5 of the same bytes in one
// call ("baseline"). Prints the median throughput of several passes in MB/s.
//   bench_md5 ours|ours-turkish|baseline [PASSES]
#include "utils/MD5.h"

#include <openssl/evp.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

std::string textOf(std::string_view piece, size_t size) {
    std::string t;
    t.reserve(size + piece.size());
    while (t.size() < size)
        t += piece;
    return t;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s ours|ours-turkish|baseline [PASSES]\n", argv[0]);
        return 2;
    }
    const std::string_view mode = argv[1];
    const int passes = argc > 2 ? std::max(1, std::atoi(argv[2])) : 7;
    constexpr size_t kSize = size_t{1} << 20;
    const std::string text = mode == "ours-turkish"
                                 ? textOf("Harita yükleniyor, lütfen bekleyiniz. Şehir ışıkları açılıyor. ", kSize)
                                 : textOf("Player level 12 gold 3400 map loading, please wait. ", kSize);
    constexpr int kRepeats = 32; // 32 MB a pass
    std::vector<double> rates;
    size_t sink = 0;
    for (int p = 0; p < passes; ++p) {
        auto t0 = std::chrono::steady_clock::now();
        for (int r = 0; r < kRepeats; ++r) {
            if (mode == "baseline") {
                unsigned char digest[EVP_MAX_MD_SIZE];
                unsigned int n = 0;
                EVP_Digest(text.data(), text.size(), digest, &n, EVP_md5(), nullptr);
                sink += digest[0];
            } else {
                sink += size_t(utils::MD5::hash(text)[0]);
            }
        }
        double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        rates.push_back(double(text.size()) * kRepeats / s / 1e6);
    }
    std::sort(rates.begin(), rates.end());
    std::printf("%.1f MB/s (median of %d, %zu)\n", rates[rates.size() / 2], passes, sink % 10);
    return 0;
}
