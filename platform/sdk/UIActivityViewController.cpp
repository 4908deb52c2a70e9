/*
 * Turns the items to share into the rows of a share sheet and carries out the row that is chosen.
 * The rows are worked out once, during construction; the identifier of the chosen row comes back
 * through the choice handler to performActivity, which stores the items under that identifier and
 * reports the resulting paths to the completion.
 */
#include "platform/sdk/UIActivityViewController.h"

#include "platform/core/Log.h"
#include "platform/core/SystemText.h"
#include "platform/sdk/SharedItemStore.h"
#include "platform/sdk/UIActivity.h"

namespace {

bool hasImage(const std::vector<UIActivityViewController::ActivityItem>& items) {
    for (const auto& item : items)
        if (std::holds_alternative<std::shared_ptr<UIImage>>(item)) return true;
    return false;
}

} // namespace

// The base class is initialised before the members, so entriesFor reads both vectors before they
// are moved from. The choice handler captures a plain `this` because no shared_ptr owns the object
// yet during construction.
UIActivityViewController::UIActivityViewController(
    std::vector<ActivityItem> activityItems, std::vector<std::shared_ptr<UIActivity>> applicationActivities)
    : ShareSheetViewController(SystemText::localized("Share"),
                               entriesFor(activityItems, applicationActivities)),
      items_(std::move(activityItems)), activities_(std::move(applicationActivities)) {
    setChoiceHandler([this](const std::optional<std::string>& identifier) { performActivity(identifier); });
}

std::vector<ShareSheetViewController::Entry>
UIActivityViewController::entriesFor(const std::vector<ActivityItem>& items,
                                     const std::vector<std::shared_ptr<UIActivity>>& activities) {
    std::vector<Entry> entries = {{UIActivityTypeMessage, SystemText::localized("Message")},
                                  {UIActivityTypeMail, SystemText::localized("Mail")},
                                  {UIActivityTypeCopyToPasteboard, SystemText::localized("Copy")}};
    if (hasImage(items))
        entries.push_back({UIActivityTypeSaveToCameraRoll, SystemText::localized("Save Image")});
    // Null activities are skipped; the others keep their order after the built-in rows.
    for (const auto& activity : activities)
        if (activity) entries.push_back({activity->activityType(), activity->activityTitle()});
    return entries;
}

// The object must be owned by a shared_ptr, or shared_from_this() throws. Cancelling stores
// nothing and passes on a default Value with completed false.
void UIActivityViewController::performActivity(const std::optional<std::string>& activityType) {
    // The sheet stays alive while its completion runs (the presenter may drop it meanwhile).
    auto self = shared_from_this();
    Value returned;
    if (activityType) {
        ValueArray written;
        // Each item is stored by its own call, with either a text or an image, and its paths are
        // appended in item order: for a text followed by an image, the text's paths come first.
        for (const auto& item : items_) {
            std::vector<std::string> paths;
            if (const auto* text = std::get_if<std::string>(&item))
                paths = SharedItemStore::store(*activityType, *text, nullptr);
            else
                paths = SharedItemStore::store(*activityType, std::nullopt,
                                               std::get<std::shared_ptr<UIImage>>(item));
            for (auto& path : paths)
                written.emplace_back(path);
        }
        returned = Value(std::move(written));
    }
    TLOG_INFO("[ActivitySheet] {}", activityType.value_or("cancelled"));
    if (completion_) completion_(activityType, activityType.has_value(), returned, std::nullopt);
}
