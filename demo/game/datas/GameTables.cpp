// Switches and tables other modules read by name.
#include "runtime/core/class_builder.h"

namespace zeltu {

// Which outskirts the game draws: this client has the 2D ones only.
class VersionSwitch : public rt::Object {
    VORNA_OBJECT(VersionSwitch, rt::Object)
public:
    static inline bool OUTCITY_3D = false;
};

// The interface modules of the game, by purpose. The demo game draws everything from its
// core module and its interface package, so the list of further modules is empty.
class UIModuleTypes : public rt::Object {
    VORNA_OBJECT(UIModuleTypes, rt::Object)
public:
    static constexpr const char* CORE_UI = "coreui";
    static constexpr const char* CITY_UI = "cityui";
    static rt::Value modules() { return rt::Value::array(); }
};

// The game connection's kind: false selects the plain TCP connection.
class WsSocket : public rt::Object {
    VORNA_OBJECT(WsSocket, rt::Object)
public:
    static inline bool enabled = false;
};

VORNA_DEFINE_CLASS(VersionSwitch, "zeltu.datas.VersionSwitch") {
    cls.staticVariable("OUTCITY_3D", &VersionSwitch::OUTCITY_3D);
}
VORNA_DEFINE_CLASS(UIModuleTypes, "zeltu.datas.UIModuleTypes") {
    cls.staticMember("CORE_UI", rt::Value(UIModuleTypes::CORE_UI))
        .staticMember("CITY_UI", rt::Value(UIModuleTypes::CITY_UI))
        .staticMethod("modules", &UIModuleTypes::modules);
}
VORNA_DEFINE_CLASS(WsSocket, "zeltu.comm.WsSocket") {
    cls.staticVariable("enabled", &WsSocket::enabled);
}

} // namespace zeltu
