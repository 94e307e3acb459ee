/*
 * Registers the fixture classes under the names that style texts use, so the component factory can
 * build them; Widget's properties go through its setters, which note the order of assignment.
 */
#include "ui/tests/framework_fixture.h"

namespace fixture {

VORNA_DEFINE_CLASS(Widget, "test.ui.Widget") {
    cls.constructor<>()
        .accessor("number", &Widget::getNumber, &Widget::setNumber)
        .accessor("whole", &Widget::getWhole, &Widget::setWhole)
        .accessor("colour", &Widget::getColour, &Widget::setColour)
        .accessor("flag", &Widget::getFlag, &Widget::setFlag)
        .accessor("label", &Widget::getLabel, &Widget::setLabel);
}

VORNA_DEFINE_CLASS(Panel, "test.ui.Panel") {
    cls.constructor<>();
}

VORNA_DEFINE_CLASS(Swatch, "test.art.Swatch") {
    cls.constructor<int, int>();
}

VORNA_DEFINE_CLASS(BoxTip, "test.ui.BoxTip") {
    cls.implements(ui::ITip::NAME).constructor<>();
}

} // namespace fixture
