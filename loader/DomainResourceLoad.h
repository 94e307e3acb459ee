#pragma once
// Content loader for packed resources (load type 4).
#include "loader/ContentLoader.h"

#include <string>

namespace loader {

class DomainResourceLoad : public ContentLoader {
    VORNA_OBJECT(DomainResourceLoad, rt::EventDispatcher)
public:
    static bool hasDomainResource(const std::string& address);
    void loadFromBytes(rt::BytesPtr bytes, LoaderInfoPtr info) override;
    void dispose() override;
};

} // namespace loader
