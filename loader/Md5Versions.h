#pragma once
// Fetches the two version tables through the load queue, both at once, and fills the
// version map: the code table at once, then the resource table in time slices, the first
// on arrival and the rest over frames.
#include "loader/VersionMapFiller.h"
#include "loader/VersionTable.h"
#include "loader/data/LoaderInfo.h"
#include "runtime/core/class_builder.h"

#include <functional>
#include <memory>
#include <vector>

class Md5Versions : public rt::Object {
    VORNA_OBJECT(Md5Versions, rt::Object)
public:
    static constexpr size_t BATCH_SIZE = 100;
    static constexpr size_t MAX_BATCHES = 100;
    static constexpr double TIME_BUDGET_MS = 40;

    // Starts the work; `complete` takes no arguments, `progress` the LoaderInfo of the
    // table being fetched.
    static std::shared_ptr<Md5Versions> create(rt::Value complete, rt::Value progress = {});
    Md5Versions(rt::Value complete, rt::Value progress);
    ~Md5Versions() override;

    size_t entered() const { return entered_; }
    size_t remaining() const { return pending_.size() - next_; }
    int slices() const { return slices_; }
    // The longest slice so far, by the slice clock.
    double longestSliceMs() const { return longestSliceMs_; }

    // Enters a whole table at once (the code table; benchmarks).
    static void enterAll(const loader::VersionTable& table);

    // The clock that times slices (milliseconds); tests replace it.
    static std::function<double()>& sliceClock();

private:
    void start();
    rt::Value progressRelay();
    void onCodeTable(const rt::Value& content);
    void onResTable(const rt::Value& content);
    void enterResTable();
    void slice();
    void finish();

    rt::Value complete_;
    rt::Value progress_;
    loader::VersionTable pending_;
    std::unique_ptr<loader::VersionMapFiller> filler_;
    size_t next_ = 0;
    size_t entered_ = 0;
    int slices_ = 0;
    double longestSliceMs_ = 0;
    uint64_t frameCallback_ = 0;
    bool codeEntered_ = false;
    bool resArrived_ = false;
    std::shared_ptr<Md5Versions> self_; // alive until the completion
};
