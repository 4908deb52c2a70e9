/*
 * Turns a settings item into a visible table row. Creation adds the separator view; setItem fills
 * icon and title, picks the accessory by the item's run-time type and asks for a layout pass, in
 * which layoutSubviews adjusts the placement made by the base class. A cell may be given another
 * item later, so each accessory branch sets both the type and the view, and nothing of the former
 * row's accessory remains.
 */
#include "appshell/TKSettingTableViewCell.h"

#include "appshell/TKSettingArrowItem.h"
#include "appshell/TKSettingLabelItem.h"
#include "appshell/TKSettingSwitchItem.h"
#include "foundation/UIColor+Tavik.h"
#include "platform/graphics/UIImage.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UIScreen.h"
#include "platform/ui/UISwitch.h"

std::shared_ptr<TKSettingTableViewCell> TKSettingTableViewCell::create(UITableViewCellStyle style,
                                                                       const std::string& reuseIdentifier) {
    auto cell = std::make_shared<TKSettingTableViewCell>();
    cell->initWithStyle(style, reuseIdentifier);
    return cell;
}

void TKSettingTableViewCell::initWithStyle(UITableViewCellStyle style, const std::string& reuseIdentifier) {
    UITableViewCell::initWithStyle(style, reuseIdentifier);
    // layoutSubviews dereferences this view without a test, so it has to exist before the first
    // layout pass.
    underLineView_ = UIView::create();
    addSubview(underLineView_);
    bringSubviewToFront(underLineView_);
}

const std::shared_ptr<UISwitch>& TKSettingTableViewCell::switchView() {
    if (!switchView_) {
        switchView_ = UISwitch::create();
    }
    return switchView_;
}

const std::shared_ptr<UILabel>& TKSettingTableViewCell::rightLabel() {
    if (!rightLabel_) {
        rightLabel_ = UILabel::create(CGRectMake(0, 0, 70, 40));
        rightLabel_->setTextAlignment(NSTextAlignment::Right);
        // A font looked up by name may be missing on the device; the system font of the same size
        // then takes its place.
        rightLabel_->setFont(
            UIFont::fontWithName("HelveticaNeue-UltraLight", 16).value_or(UIFont::systemFontOfSize(16)));
    }
    return rightLabel_;
}

void TKSettingTableViewCell::setItem(std::shared_ptr<TKSettingItem> item) {
    item_ = std::move(item);
    // A null item is stored, but the views keep showing the former row.
    if (!item_) {
        return;
    }
    imageView()->setImage(item_->icon.empty() ? nullptr : UIImage::imageNamed(item_->icon));
    imageView()->setContentMode(UIViewContentMode::ScaleAspectFit);
    textLabel()->setText(item_->title);
    textLabel()->setTextAlignment(NSTextAlignment::Left);
    textLabel()->setBackgroundColor(UIColor::clearColor());
    textLabel()->setTextColor(UIColor::whiteColor());

    // The three tested classes are siblings, so the order of the casts does not matter; a plain
    // item matches none and ends in the last branch.
    if (dynamic_cast<TKSettingArrowItem*>(item_.get())) {
        setAccessoryType(UITableViewCellAccessoryType::DisclosureIndicator);
        setAccessoryView(nullptr);
    } else if (auto* switchItem = dynamic_cast<TKSettingSwitchItem*>(item_.get())) {
        setAccessoryType(UITableViewCellAccessoryType::None);
        setAccessoryView(switchItem->rightSwitch);
    } else if (auto* labelItem = dynamic_cast<TKSettingLabelItem*>(item_.get())) {
        setAccessoryType(UITableViewCellAccessoryType::None);
        rightLabel()->setText(labelItem->text);
        rightLabel()->setTextColor(
            labelItem->textColor.value_or(UIColorTavik::colorWithIntegerRed(228, 234, 232)));
        setAccessoryView(rightLabel());
    } else {
        setAccessoryType(UITableViewCellAccessoryType::None);
        setAccessoryView(nullptr);
    }
    setSelectionStyle(UITableViewCellSelectionStyle::None);
    setNeedsLayout();
}

void TKSettingTableViewCell::layoutSubviews() {
    UITableViewCell::layoutSubviews();
    // The icon starts at the left edge and the title right where the icon ends. The title keeps its right
    // edge, so the room freed on the left goes to its text instead of cutting a long title short on a narrow
    // phone.
    const CGRect icon = imageView()->frame();
    const CGRect title = textLabel()->frame();
    const CGFloat gap = CGRectGetMinX(title) - CGRectGetMaxX(icon);
    // Icon at x 15 with width 30 and title at x 60: the gap is 15 and the shift 30. The icon moves
    // to 0, the title to 30, where the icon now ends, and the title grows by 30, which keeps its
    // right edge.
    const CGFloat shift = icon.origin.x + gap;
    imageView()->setFrame(CGRectOffset(icon, -icon.origin.x, 0));
    textLabel()->setFrame(
        CGRectMake(title.origin.x - shift, title.origin.y, title.size.width + shift, title.size.height));
    const CGFloat height = underLineView_->bounds().size.height;
    underLineView_->setFrame(
        CGRectMake(0, bounds().size.height - height, UIScreen::mainScreen().bounds().size.width, height));
    bringSubviewToFront(underLineView_);
}
