#pragma once
// The older action sheet: an optional title and buttons (a destructive button first, then the others, then
// the cancel button last, each by index), shown from the bottom of a view, or on iPad as a popover from a
// rectangle of a view. It reports the tapped button's index to its delegate and keeps itself alive while
// shown; every sheet shown is recorded for tests.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/graphics/Geometry.h"

class UIActionSheet;
class UIAlertController;
class UIView;

enum class UIActionSheetStyle { Automatic = -1, Default = 0, BlackTranslucent = 2, BlackOpaque = 1 };

class UIActionSheetDelegate {
public:
    virtual ~UIActionSheetDelegate() = default;
    virtual void actionSheetClickedButtonAtIndex(UIActionSheet& actionSheet, long buttonIndex) {
        (void)actionSheet, (void)buttonIndex;
    }
    virtual void actionSheetDidDismissWithButtonIndex(UIActionSheet& actionSheet, long buttonIndex) {
        (void)actionSheet, (void)buttonIndex;
    }
};

class UIActionSheet : public std::enable_shared_from_this<UIActionSheet> {
public:
    static std::shared_ptr<UIActionSheet> create(std::optional<std::string> title,
                                                 const std::shared_ptr<UIActionSheetDelegate>& delegate,
                                                 std::optional<std::string> cancelButtonTitle,
                                                 std::optional<std::string> destructiveButtonTitle,
                                                 std::vector<std::string> otherButtonTitles = {});

    const std::optional<std::string>& title() const { return title_; }
    std::shared_ptr<UIActionSheetDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<UIActionSheetDelegate>& delegate) { delegate_ = delegate; }
    int tag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }
    UIActionSheetStyle actionSheetStyle() const { return style_; }
    void setActionSheetStyle(UIActionSheetStyle style) { style_ = style; }

    long numberOfButtons() const { return long(buttons_.size()); }
    // Empty for an index out of range.
    std::string buttonTitleAtIndex(long index) const;
    long cancelButtonIndex() const { return cancelIndex_; }
    long destructiveButtonIndex() const { return destructiveIndex_; }
    long firstOtherButtonIndex() const;
    bool isVisible() const { return visible_; }

    // From the bottom of the view's screen; false (logged) when the view's window has no controller.
    bool showInView(const std::shared_ptr<UIView>& view);
    // On iPad a popover from the rectangle (in the view's coordinates); elsewhere as showInView.
    bool showFromRect(CGRect rect, const std::shared_ptr<UIView>& view, bool animated);
    // A tap on a button: the clicked report, then the dismiss report.
    bool tapButtonAtIndex(long index);

    static std::vector<std::shared_ptr<UIActionSheet>> shownForTesting();
    static void resetForTesting();

private:
    bool show(const std::shared_ptr<UIView>& view, std::optional<CGRect> rect);
    void close(long index);

    std::optional<std::string> title_;
    std::weak_ptr<UIActionSheetDelegate> delegate_;
    std::vector<std::string> buttons_;
    long cancelIndex_ = -1;
    long destructiveIndex_ = -1;
    int tag_ = 0;
    UIActionSheetStyle style_ = UIActionSheetStyle::Automatic;
    bool visible_ = false;
    std::shared_ptr<UIAlertController> controller_;
};
