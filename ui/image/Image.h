#pragma once
// A styled picture: shows what its resource link names, sized to the image, with an
// optional nine-slice grid and one filter list per frame.
#include "runtime/display/filters.h"
#include "ui/core/Component.h"
#include "utils/IFramed.h"

#include <string>
#include <vector>

namespace ui {

class Image : public Component, public IFramed {
    VORNA_OBJECT(Image, Component)
public:
    static constexpr const char* P_resourceLink = "resourceLink";
    static constexpr const char* P_scale9Grid = "scale9Grid";
    static constexpr const char* P_frameFilters = "frameFilters";

    const std::string& resourceLink() const { return resourceLink_; }
    std::string resourceLinkValue() const { return resourceLink_; }
    void setResourceLink(std::string link);
    std::string scaleGridString() const { return scaleGridString_; }
    // Left, top, right and bottom edges of the grid, from the picture's top-left corner.
    void setScaleGridString(std::string text);
    std::string filterString() const { return filterString_; }
    void setFilterString(std::string text);
    void setFrameFilters(std::vector<std::vector<rt::FilterPtr>> frames);
    const std::vector<std::vector<rt::FilterPtr>>& frameFilters() const { return frameFilters_; }
    const rt::DisplayObjectPtr& display() const { return display_; }
    // The image itself takes the frame's filters; the picture keeps frame 1's.
    void setFrame(int frame) override;
    void dispose() override;

protected:
    void onProppertiesUpdate() override;
    // A new picture for the current link.
    virtual void renewDisplay();
    virtual void applyGrid(const rt::RectF& grid);
    void setDisplaySize(double w, double h, bool widthToo, bool heightToo);

    rt::DisplayObjectPtr display_;
    std::string resourceLink_;
    std::string scaleGridString_;
    std::vector<double> grid_;

private:
    rt::Value displayValue() const { return display_ ? rt::Value(rt::ObjectPtr(display_)) : rt::Value(nullptr); }
    std::string filterString_;
    std::vector<std::vector<rt::FilterPtr>> frameFilters_;
    bool firstUpdate_ = true;
};

} // namespace ui
