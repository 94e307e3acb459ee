#pragma once
// The top tool bar: its buttons open the event window, the market and the mounts frame.
#include "runtime/display/sprite.h"
#include "ui/controls/BaseButton.h"

#include <memory>
#include <string>
#include <vector>

namespace zeltu {

class TopToolsBar : public rt::Sprite {
    VORNA_OBJECT(TopToolsBar, rt::Sprite)
public:
    static std::shared_ptr<TopToolsBar> instance();
    static void install(std::shared_ptr<TopToolsBar> bar);

    TopToolsBar();
    // The button of an entry ("event", "market", "mounts"), or none.
    std::shared_ptr<ui::BaseButton> buttonFor(const std::string& entry) const;
    // The last window an entry opened, while it is open.
    rt::DisplayObjectPtr openedBy(const std::string& entry) const;

private:
    void open(const std::string& entry);
    std::vector<std::pair<std::string, std::shared_ptr<ui::BaseButton>>> buttons_;
    std::vector<std::pair<std::string, std::weak_ptr<rt::DisplayObject>>> opened_;
};

} // namespace zeltu
