/*
 * Keeps one map for the whole run, made on first use; packed-resource loads fill it and scripts
 * reach it as a static member.
 */
#include "loader/LoaderHeaderList.h"

namespace loader {

const rt::MapPtr& LoaderHeaderList::avatarShowNamePos() {
    static rt::MapPtr map = std::make_shared<rt::ValueMap>();
    return map;
}

} // namespace loader

using loader::LoaderHeaderList;
VORNA_DEFINE_CLASS(LoaderHeaderList, "com.brelwick.loader.LoaderHeaderList") {
    cls.staticMember("avatarShowNamePos", rt::Value(LoaderHeaderList::avatarShowNamePos()));
}
