#pragma once
// Objects released by dispose; after it they are never used again.
namespace ui {

class Disposeable {
public:
    static constexpr const char* NAME = "com.brelwick.ui.core.Disposeable";
    virtual ~Disposeable() = default;
    virtual void dispose() = 0;
};

} // namespace ui
