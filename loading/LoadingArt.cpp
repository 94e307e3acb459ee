/*
 * Creates loading art by class name and drives its texts and bars by child name. Lookups and casts
 * give null for a part that is absent or of another type, and the setters then skip it, so they
 * also accept null art.
 */
#include "loading/LoadingArt.h"

#include "utils/ClassUtils.h"

namespace loading {

rt::DisplayObjectPtr createArt(const char* qualifiedName) {
    try {
        // An instance that is not a display object also gives null.
        return std::dynamic_pointer_cast<rt::DisplayObject>(utils::ClassUtils::CreatInstance(qualifiedName));
    } catch (const std::exception&) {
        return nullptr;
    }
}

// The pointer is not an owning one: use it only while the art holds the child.
rt::DisplayObject* artChild(rt::DisplayObject* art, const std::string& name) {
    auto* holder = dynamic_cast<rt::DisplayObjectContainer*>(art);
    return holder ? holder->getChildByName(name).get() : nullptr;
}

rt::TextField* artText(rt::DisplayObject* art, const std::string& name) {
    return dynamic_cast<rt::TextField*>(artChild(art, name));
}

void quietTexts(rt::DisplayObject* art) {
    for (const char* name : {"loadPro", "childLoadPro"})
        if (auto* text = artText(art, name)) {
            text->setSelectable(false);
            text->setMouseEnabled(false);
        }
}

void stopBarAt(rt::DisplayObject* art, const std::string& bar, int frame) {
    if (auto* pro = dynamic_cast<rt::MovieClip*>(artChild(artChild(art, bar), "pro")))
        pro->gotoAndStop(rt::Value(frame));
}

void showTotal(rt::DisplayObject* art, int percent) {
    stopBarAt(art, "progressBarMc", percent);
    if (auto* text = artText(art, "loadPro")) text->setText("Genel İlerleme   %" + std::to_string(percent));
}

void showItem(rt::DisplayObject* art, double fraction, const std::string& name) {
    // Cuts off rather than rounds: 0.256 gives 25, and 100 appears only once the fraction reaches
    // 1.
    const int n = int(fraction * 100);
    stopBarAt(art, "childProgressBarMc", n);
    if (auto* text = artText(art, "childLoadPro")) text->setText(name + "     İlerle%" + std::to_string(n));
}

} // namespace loading
