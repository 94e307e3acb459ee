/*
 * Registers the entry class with the runtime, its two fields reachable by name.
 */
#include "ui/vo/FileVo.h"

using ui::FileVo;
VORNA_DEFINE_CLASS(FileVo, "com.brelwick.ui.vo.FileVo") {
    cls.constructor<std::string, int>().variable("md5", &FileVo::md5).variable("size", &FileVo::size);
}
