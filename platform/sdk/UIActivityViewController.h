#pragma once
// The system share sheet: the items (texts and images, in order) and the activities that can take them,
// listed as rows — message, mail, copy, "Save Image" (with an image), then the application's own
// activities. A chosen activity writes the texts and images into the "Shared" folder of the data
// directory and completes with its type; "Cancel" completes with none and not completed. The completion
// runs once the sheet is gone.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/core/Value.h"
#include "platform/sdk/ShareSheetViewController.h"

class UIActivity;
class UIImage;

inline constexpr const char* UIActivityTypeMessage = "com.apple.UIKit.activity.Message";
inline constexpr const char* UIActivityTypeMail = "com.apple.UIKit.activity.Mail";
inline constexpr const char* UIActivityTypeCopyToPasteboard = "com.apple.UIKit.activity.CopyToPasteboard";
inline constexpr const char* UIActivityTypeSaveToCameraRoll = "com.apple.UIKit.activity.SaveToCameraRoll";

class UIActivityViewController : public ShareSheetViewController {
public:
    using ActivityItem = std::variant<std::string, std::shared_ptr<UIImage>>;
    // Activity type (none when cancelled), completed, returned items, error text.
    using CompletionWithItemsHandler =
        std::function<void(const std::optional<std::string>& activityType, bool completed,
                           const Value& returnedItems, const std::optional<std::string>& activityError)>;

    UIActivityViewController(std::vector<ActivityItem> activityItems,
                             std::vector<std::shared_ptr<UIActivity>> applicationActivities);

    const std::vector<ActivityItem>& activityItems() const { return items_; }
    const std::vector<std::shared_ptr<UIActivity>>& applicationActivities() const { return activities_; }
    void setCompletionWithItemsHandler(CompletionWithItemsHandler handler) {
        completion_ = std::move(handler);
    }

private:
    static std::vector<Entry> entriesFor(const std::vector<ActivityItem>& items,
                                         const std::vector<std::shared_ptr<UIActivity>>& activities);
    void performActivity(const std::optional<std::string>& activityType);

    std::vector<ActivityItem> items_;
    std::vector<std::shared_ptr<UIActivity>> activities_;
    CompletionWithItemsHandler completion_;
};
