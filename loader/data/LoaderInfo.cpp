/*
 * Gives load requests increasing ids and registers the class with the runtime. The constructor and
 * dispose() both draw from one counter, so a disposed request comes back as a newer one than those
 * numbered before it. The registration block exposes fields, dispose() and the load type constants
 * under the names given there.
 */
#include "loader/data/LoaderInfo.h"

namespace loader {

namespace {
int nextId() {
    // One counter for the whole process, starting at 0, so the first id is 1. WaitingQueue relies
    // on growing ids to append new requests in order.
    static int counter = 0;
    return ++counter;
}
} // namespace

LoaderInfo::LoaderInfo() : id_(nextId()) {}

void LoaderInfo::dispose() {
    // A WaitingQueue that already holds this request finds it by the key stored at insertion, not
    // by the new id.
    id_ = nextId();
    oneselfSize = false;
    type = 0;
    priority = 0;
    args = rt::Value();
    url.clear();
    urlMd5.clear();
    md5.clear();
    callBack = rt::Value();
    progress = rt::Value();
    errorFun = rt::Value();
}

} // namespace loader

using loader::LoaderInfo;
VORNA_DEFINE_CLASS(LoaderInfo, "com.brelwick.loader.data.LoaderInfo") {
    cls.constructor<>()
        .accessor("id", &LoaderInfo::id)
        .variable("url", &LoaderInfo::url)
        .variable("args", &LoaderInfo::args)
        .variable("urlArgs", &LoaderInfo::urlArgs)
        .variable("type", &LoaderInfo::type)
        .variable("method", &LoaderInfo::method)
        .variable("urlMd5", &LoaderInfo::urlMd5)
        .variable("md5", &LoaderInfo::md5)
        .variable("oneselfSize", &LoaderInfo::oneselfSize)
        .variable("priority", &LoaderInfo::priority)
        .variable("callBack", &LoaderInfo::callBack)
        .variable("progress", &LoaderInfo::progress)
        .variable("errorFun", &LoaderInfo::errorFun)
        .variable("canClearWhenSetScene", &LoaderInfo::canClearWhenSetScene)
        .variable("bytesLoaded", &LoaderInfo::bytesLoaded)
        .variable("bytesTotal", &LoaderInfo::bytesTotal)
        .variable("analyzer", &LoaderInfo::analyzer)
        .method("dispose", &LoaderInfo::dispose)
        .staticMember("BYTE_LOADER", LoaderInfo::BYTE_LOADER)
        .staticMember("DISPLAY_LOADER", LoaderInfo::DISPLAY_LOADER)
        .staticMember("MODULE_LOADER", LoaderInfo::MODULE_LOADER)
        .staticMember("DOMAIN_RESOURCE_LOADER", LoaderInfo::DOMAIN_RESOURCE_LOADER)
        .staticMember("COMPRESS_TEXT_LOADER", LoaderInfo::COMPRESS_TEXT_LOADER)
        .staticMember("TEXT_LOADER", LoaderInfo::TEXT_LOADER)
        .staticMember("UN_COMPRESS_TEXT_LOADER", LoaderInfo::UN_COMPRESS_TEXT_LOADER)
        .staticMember("TRY_LOAD_TIMES", LoaderInfo::TRY_LOAD_TIMES);
}
