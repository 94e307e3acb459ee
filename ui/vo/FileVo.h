#pragma once
// One version entry: the MD5 name a file is published under and its length.
#include "runtime/core/class_builder.h"

#include <memory>
#include <string>

namespace ui {

class FileVo : public rt::Object {
    VORNA_OBJECT(FileVo, rt::Object)
public:
    FileVo() = default;
    FileVo(std::string md5, int size) : md5(std::move(md5)), size(size) {}
    std::string md5;
    int size = 0;
};
using FileVoPtr = std::shared_ptr<FileVo>;

} // namespace ui
