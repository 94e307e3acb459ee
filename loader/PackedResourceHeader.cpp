#include "loader/PackedResourceHeader.h"

#include "runtime/core/error.h"
#include "runtime/core/object.h"
#include "runtime/util/byte_array.h"

namespace loader {

std::optional<PackedResource> readPackedResource(std::span<const uint8_t> bytes) {
    PackedResource out;
    out.record = std::make_shared<rt::ValueMap>();
    rt::ByteArray in(bytes);
    try {
        while (in.bytesAvailable() > 0) {
            uint8_t tag = in.readUnsignedByte();
            switch (tag) {
            case 1:
                out.record->set("sizeType", int(in.readByte()));
                break;
            case 2:
                out.record->set("standsPara", in.readUTF());
                break;
            case 3:
                out.record->set("walksPara", in.readUTF());
                break;
            case 4:
                out.record->set("noShadow", in.readUnsignedByte() != 0);
                break;
            case 5:
                out.record->set("showNamePosY", int(in.readInt()));
                break;
            case 6:
                out.record->set("curTotalFrameX", int(in.readByte()));
                break;
            case 7:
                out.record->set("offsetY", int(in.readInt()));
                break;
            case 8:
                out.record->set("attackPara", in.readUTF());
                break;
            case 9:
                out.record->set("flight", int(in.readInt()));
                break;
            case 16: {
                int32_t length = in.readInt();
                size_t at = in.position();
                size_t left = bytes.size() - at;
                if (length < 0 || size_t(length) > left) return std::nullopt;
                out.payload = bytes.subspan(at, length == 0 ? left : size_t(length));
                return out;
            }
            default:
                break; // a tag without data
            }
        }
    } catch (const rt::Error&) {
        return std::nullopt; // a field runs past the end
    }
    return out;
}

} // namespace loader
