/*
 * Archives an image's bytes with their encrypted flag and restores them; anything but data under
 * the bytes' key reads back as no image data.
 */
#include "foundation/TavikImageData.h"

void TavikImageData::encodeWithCoder(KeyedArchiver& coder) const {
    coder.encodeObject(imageData_ ? Value(*imageData_) : Value(), "imageData");
    coder.encodeBool(encrypted_, "encrypted");
}

bool TavikImageData::initWithCoder(const KeyedUnarchiver& coder) {
    Value data = coder.decodeObject("imageData");
    imageData_ = data.isData() ? std::optional<Data>(data.data()) : std::nullopt;
    encrypted_ = coder.decodeObject("encrypted").asBool(false);
    return true;
}
