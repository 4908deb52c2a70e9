#pragma once
// A small archivable image record: the image's bytes and whether they are encrypted.

#include "platform/core/KeyedArchive.h"
#include "platform/core/Value.h"

#include <optional>

class TavikImageData : public Coding {
public:
    bool encrypted() const { return encrypted_; }
    void setEncrypted(bool encrypted) { encrypted_ = encrypted; }
    // nullopt: no data.
    const std::optional<Data>& imageData() const { return imageData_; }
    void setImageData(std::optional<Data> imageData) { imageData_ = std::move(imageData); }

    // Keys "imageData" (the bytes) and "encrypted" (a number holding the flag).
    void encodeWithCoder(KeyedArchiver& coder) const override;
    [[nodiscard]] bool initWithCoder(const KeyedUnarchiver& coder) override;

private:
    bool encrypted_ = false;
    std::optional<Data> imageData_;
};
