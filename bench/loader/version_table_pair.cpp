// One side of the version-table pair: a 100,000-entry table read and entered into the
// version map ("ours", as the tables road does it) or into a plain map ("baseline").
// Prints the median of several passes in milliseconds.
//   bench_version_table ours|baseline [PASSES]
#include "version_table_baseline.h"
#include "version_table_fixture.h"

#include "loader/Md5Versions.h"
#include "loader/VersionTable.h"
#include "ui/ComponentSetting.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string_view>

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s ours|baseline [PASSES]\n", argv[0]);
        return 2;
    }
    const bool ours = std::string_view(argv[1]) == "ours";
    const int passes = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    const auto table = bench::versionTable(100000);
    ui::ComponentSetting::RESOURCE_PATH = bench::kVersionRoot;
    std::vector<double> ms;
    size_t entries = 0;
    for (int i = 0; i < passes; ++i) {
        ui::ComponentSetting::md5Dic.clear();
        bench::BaselineMap map;
        auto t0 = std::chrono::steady_clock::now();
        if (ours) {
            Md5Versions::enterAll(loader::readVersionTable(table));
            entries = ui::ComponentSetting::md5Dic.size();
        } else {
            entries = bench::baselineVersionMap(table, bench::kVersionRoot, map);
        }
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
    std::sort(ms.begin(), ms.end());
    std::printf("%.2f ms (%zu entries, median of %d)\n", ms[ms.size() / 2], entries, passes);
    return entries == 100000 ? 0 : 1;
}
