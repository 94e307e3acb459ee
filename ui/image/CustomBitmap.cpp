/*
 * Shows the bitmap data named by a resource link. The bitmap treats its data as its own and
 * disposes it on a change of link and at the end.
 */
#include "ui/image/CustomBitmap.h"

#include "runtime/display/bitmap_data.h"
#include "ui/ComponentFactory.h"
#include "utils/ClassUtils.h"

namespace ui {

void CustomBitmap::setResourceLink(std::string link) {
    if (link == resourceLink_) return;
    if (auto data = bitmapData()) data->dispose();
    setBitmapData(nullptr);
    resourceLink_ = std::move(link);
    if (resourceLink_.empty()) return;
    rt::BitmapDataPtr data = instance::ComponentFactory::Instance().creatBitmapData(resourceLink_);
    // Without data from the factory, the class named by the link is created with two zeros. If
    // that is no bitmap data, the cast gives null.
    if (!data) {
        const rt::Value zero[] = {0, 0};
        data = std::dynamic_pointer_cast<rt::BitmapData>(utils::ClassUtils::CreatInstance(resourceLink_, zero));
    }
    setBitmapData(data);
}

void CustomBitmap::dispose() {
    if (auto data = bitmapData()) data->dispose();
    setBitmapData(nullptr);
    // Cleared so that setting the same link later loads again.
    resourceLink_.clear();
}

VORNA_DEFINE_CLASS(CustomBitmap, "com.brelwick.ui.image.CustomBitmap") {
    cls.implements(Disposeable::NAME)
        .variable("stylename", &CustomBitmap::stylename)
        .accessor("resourceLink", &CustomBitmap::resourceLinkValue, &CustomBitmap::setResourceLink)
        .method("dispose", &CustomBitmap::dispose);
}

} // namespace ui
