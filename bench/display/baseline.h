#pragma once
// The plain Cairo and Pango program: the scene's rectangles, texts and bitmaps
// drawn straight into a 1000 x 600 picture, without a display tree.
#include "scene.h"

#include <memory>

namespace bench {

class Baseline {
public:
    explicit Baseline(const Scene& scene);
    ~Baseline();
    void draw();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace bench
