/*
 * Copies the site configuration and the start parameters into static fields. paras() may run
 * again: a part that is given replaces the earlier values, a part that is missing leaves them
 * alone.
 */
#include "demo/game/lunch/ConfigParaser.h"

#include <charconv>

namespace zeltu {
namespace {

// pugixml gives an empty string for a missing element or attribute, so no check is needed.
std::string childValue(const pugi::xml_node& config, const char* name) {
    return config.child(name).attribute("value").value();
}

// The whole text must be a number from 1 to 65535: "9200" gives 9200, while "", "80a" and "70000"
// give 0.
int portOf(std::string_view text) {
    int port = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), port);
    return ec == std::errc() && end == text.data() + text.size() && port > 0 && port <= 65535 ? port : 0;
}

} // namespace

void ConfigParaser::paras(const rt::XmlPtr& config, const rt::Value& rootInfo) {
    if (config) {
        pugi::xml_node c = config->node();
        requestPath = childValue(c, "REQUEST_PATH");
        resourcePath = childValue(c, "ResourcePath");
        templatePath = childValue(c, "TEMPLATE_PATH");
        language = childValue(c, "LANGUAGE");
        // Takes the first match at any depth. Without one the address becomes empty and the port
        // 0.
        pugi::xml_node socket = c.select_node(".//SocktPath").node();
        serverAddress = socket.attribute("value").value();
        serverPort = portOf(socket.attribute("SocketPort").value());
    }
    if (rootInfo.isObject() || rootInfo.isMap()) {
        if (auto map = rootInfo.get("parameters").mapValue()) parameters = map;
    }
    // Set even when neither part was given.
    isInit = true;
}

// The form registered as "paras": missing arguments become a null configuration and an empty
// value.
rt::Value ConfigParaser::parasValue(rt::Args args) {
    rt::XmlPtr config = args.size() > 0 ? args[0].xml() : nullptr;
    paras(config, args.size() > 1 ? args[1] : rt::Value());
    return {};
}

VORNA_DEFINE_CLASS(ConfigParaser, "zeltu.lunch.ConfigParaser") {
    cls.staticVariable("isInit", &ConfigParaser::isInit)
        .staticVariable("serverAddress", &ConfigParaser::serverAddress)
        .staticVariable("serverPort", &ConfigParaser::serverPort)
        .staticMember("paras", rt::Value::function("paras", &ConfigParaser::parasValue));
}

} // namespace zeltu
