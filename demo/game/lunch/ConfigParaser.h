#pragma once
// Reads the site configuration and the root parameters once, for the whole game.
#include "runtime/core/class_builder.h"
#include "runtime/core/xml.h"

#include <string>

namespace zeltu {

class ConfigParaser : public rt::Object {
    VORNA_OBJECT(ConfigParaser, rt::Object)
public:
    static inline bool isInit = false;
    // From the configuration's `config` element.
    static inline std::string requestPath, resourcePath, templatePath, language;
    // The game server, from SocktPath (the login writes the server it chose there).
    static inline std::string serverAddress;
    static inline int serverPort = 0;
    // The root parameters (the start parameters), when a loading information was given.
    static inline rt::MapPtr parameters = std::make_shared<rt::ValueMap>();

    // `config` is the configuration's `config` element; `rootInfo` an object whose
    // `parameters` member holds the start parameters, or nothing.
    static void paras(const rt::XmlPtr& config, const rt::Value& rootInfo = {});
    static rt::Value parasValue(rt::Args args);
};

} // namespace zeltu
