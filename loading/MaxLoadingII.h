#pragma once
// The loading display a new player sees over character creation while the game loads:
// the maker's art as it is, with its total and item bars.
#include "runtime/core/class_builder.h"
#include "runtime/display/container.h"
#include "runtime/display/sprite.h"

#include <memory>
#include <string>

namespace loading {

class MaxLoadingII : public rt::Object {
    VORNA_OBJECT(MaxLoadingII, rt::Object)
public:
    static constexpr const char* ASSET = "asset.loading.MainLoadingAssetII";
    static constexpr const char* MODULE = "mainloadingii";
    static constexpr double ART_X = 200;
    static constexpr double ART_Y = 110;

    static std::shared_ptr<MaxLoadingII> Instance();
    static bool hasInstance();

    MaxLoadingII();
    void show(std::shared_ptr<rt::DisplayObjectContainer> container);
    void setProgress(int percent);
    void setItemLoaderInfo(double fraction, const std::string& name);
    void hide();

    rt::DisplayObject* loadingMc() const { return _loadingMc.get(); }

private:
    void buildDisplay();

    rt::DisplayObjectPtr _loadingMc;
    std::weak_ptr<rt::DisplayObjectContainer> _container;
    int _pro = 0;
    bool hidden_ = false;
};

} // namespace loading
