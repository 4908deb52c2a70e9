#pragma once
// Where the share stand-ins put what the user shared: a "Shared" folder of the data directory, one file
// per item under a fresh unique name ("<service>-<n>.txt", ".png", or the attachment's own extension).

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Value.h"

class UIImage;

class SharedItemStore {
public:
    // <data directory>/Shared
    static std::string folder();
    // The paths written, in order; the items that could not be written are logged and skipped.
    static std::vector<std::string> store(const std::string& service, const std::optional<std::string>& text,
                                          const std::shared_ptr<UIImage>& image);
    static std::optional<std::string> storeData(const std::string& service, const Data& data,
                                                const std::string& extension);
};
