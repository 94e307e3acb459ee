#pragma once
// Content loader for packed resources (load type 4): reads the header records into
// LoaderHeaderList and loads the payload's definitions into the packed-resource space.
// Loads of one address share one module host.
#include "loader/ContentLoader.h"
#include "runtime/modules/code_loader.h"

#include <string>
#include <unordered_map>
#include <vector>

namespace loader {

class DomainResourceLoad : public ContentLoader {
    VORNA_OBJECT(DomainResourceLoad, rt::EventDispatcher)
public:
    // Packed resources carry the module extension with "b" after the dot.
    static constexpr const char* RESOURCE_EXTENSION = ".bvmod";

    ~DomainResourceLoad() override;
    void loadFromBytes(rt::BytesPtr bytes, LoaderInfoPtr info) override;
    void dispose() override;

    // A child of the loader module's space, code import allowed; made on first use.
    static rt::LoadContext& loaderContext();
    static bool hasDomainResource(const std::string& address);
    static std::string getPackageName(const std::string& address);
    static void clearDomainResource();
    static size_t inProgressCount();

private:
    struct Shared {
        rt::CodeLoaderPtr host;
        rt::ListenerGroup listeners;
        std::vector<std::weak_ptr<DomainResourceLoad>> waiting;
    };
    static std::unordered_map<std::string, std::shared_ptr<Shared>>& inProgress();
    static void finish(const std::string& url, bool failed);
};

} // namespace loader
