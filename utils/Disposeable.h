#pragma once
// Objects released by dispose; after it they are never used again.
// A framework interface named under ui.core; it lies here because the utilities act on it.
namespace ui {

class Disposeable {
public:
    static constexpr const char* NAME = "com.brelwick.ui.core.Disposeable";
    virtual ~Disposeable() = default;
    virtual void dispose() = 0;
};

} // namespace ui
