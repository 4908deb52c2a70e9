/*
 * Lays out and draws one table row and passes finished taps to its table. initWithStyle must run
 * before layout, since it creates the subviews that layoutSubviews places. State setters request a
 * redraw, and drawRect paints highlight, indicator and separator from the stored fields. Touches
 * toggle the highlight, while selection is set from outside by the table.
 */
#include "platform/ui/UITableViewCell.h"

#include "platform/graphics/CGContext.h"
#include "platform/graphics/UIGraphics.h"
#include "platform/graphics/UIImage.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UITableView.h"

#include <algorithm>

std::shared_ptr<UITableViewCell> UITableViewCell::create(UITableViewCellStyle style,
                                                         const std::string& reuseIdentifier) {
    auto cell = std::make_shared<UITableViewCell>();
    cell->initWithStyle(style, reuseIdentifier);
    return cell;
}

void UITableViewCell::initWithStyle(UITableViewCellStyle style, const std::string& reuseIdentifier) {
    // A starting size that gives the content view its bounds; the table sets the real frame later.
    initWithFrame(CGRectMake(0, 0, 320, 44));
    style_ = style;
    reuseIdentifier_ = reuseIdentifier;
    setBackgroundColor(UIColor::whiteColor());
    separatorColor_ = UIColor(0.78, 0.78, 0.8, 1);
    contentView_ = UIView::create(bounds());
    contentView_->setBackgroundColor(UIColor::clearColor());
    addSubview(contentView_);
    imageView_ = UIImageView::create();
    contentView_->addSubview(imageView_);
    textLabel_ = UILabel::create();
    textLabel_->setFont(UIFont::systemFontOfSize(17));
    textLabel_->setBackgroundColor(UIColor::clearColor());
    contentView_->addSubview(textLabel_);
}

void UITableViewCell::setAccessoryType(UITableViewCellAccessoryType type) {
    accessoryType_ = type;
    // The indicator changes both the content view's width and what drawRect paints, so layout and
    // drawing are both requested.
    setNeedsLayout();
    setNeedsDisplay();
}

void UITableViewCell::setAccessoryView(std::shared_ptr<UIView> view) {
    if (accessoryView_ == view) {
        return;
    }
    // The old view may have moved to another parent since, and then it must not be pulled out of
    // there.
    if (accessoryView_ && accessoryView_->superview().get() == this) {
        accessoryView_->removeFromSuperview();
    }
    accessoryView_ = std::move(view);
    if (accessoryView_) {
        addSubview(accessoryView_);
    }
    setNeedsLayout();
    setNeedsDisplay();
}

void UITableViewCell::setSelected(bool selected, bool) {
    selected_ = selected;
    setNeedsDisplay();
}

void UITableViewCell::setHighlighted(bool highlighted, bool) {
    highlighted_ = highlighted;
    setNeedsDisplay();
}

void UITableViewCell::setSeparator(bool shown, UIColor color) {
    separatorShown_ = shown;
    separatorColor_ = color;
    setNeedsDisplay();
}

// Text, image and accessory survive reuse, so the data source has to set them for each row,
// including clearing them.
void UITableViewCell::prepareForReuse() {
    setSelected(false);
    setHighlighted(false);
}

// Places the accessory first, then gives the rest to the content view. In a 320-point cell with a
// disclosure indicator the content ends at 320 - 15 - 8 = 297, and without an image the label runs
// from 15 to 297.
void UITableViewCell::layoutSubviews() {
    UIView::layoutSubviews();
    const CGRect b = bounds();
    CGFloat right = b.size.width;
    if (accessoryView_) {
        const CGSize size = accessoryView_->bounds().size;
        right = b.size.width - kMargin - size.width;
        accessoryView_->setFrame(
            CGRectMake(right, (b.size.height - size.height) / 2, size.width, size.height));
    } else if (accessoryType_ != UITableViewCellAccessoryType::None) {
        right = b.size.width - kMargin - kDisclosureSize.width;
    }
    contentView_->setFrame(CGRectMake(0, 0, std::max<CGFloat>(0, right), b.size.height));

    CGFloat x = kMargin;
    const auto& image = imageView_->image();
    if (image) {
        CGSize size = image->size();
        const CGFloat maxSide = b.size.height - 8;
        // Images taller than the row less 8 points shrink in proportion: in a 44-point row, 60 x
        // 60 becomes 36 x 36. The second test avoids dividing by zero when a very low row makes
        // maxSide negative.
        if (size.height > maxSide && size.height > 0) {
            size = CGSizeMake(size.width * maxSide / size.height, maxSide);
        }
        imageView_->setFrame(CGRectMake(x, (b.size.height - size.height) / 2, size.width, size.height));
        x += size.width + kMargin;
    } else {
        imageView_->setFrame(CGRectMake(x, b.size.height / 2, 0, 0));
    }
    // Leaves 8 points between the text and an accessory view.
    const CGFloat labelRight = contentView_->bounds().size.width - (accessoryView_ ? 8 : 0);
    textLabel_->setFrame(CGRectMake(x, 0, std::max<CGFloat>(0, labelRight - x), b.size.height));
}

void UITableViewCell::drawRect(CGRect) {
    CGContextRef c = UIGraphicsGetCurrentContext();
    const CGRect b = bounds();
    // The highlight is painted first so that the indicator and separator stay visible on top of
    // it.
    if ((selected_ || highlighted_) && selectionStyle_ != UITableViewCellSelectionStyle::None) {
        CGContextSetFillColorWithColor(c, UIColor(0.85, 0.85, 0.85, 1));
        CGContextFillRect(c, b);
    }
    if (!accessoryView_ && accessoryType_ == UITableViewCellAccessoryType::DisclosureIndicator) {
        // The chevron.
        const CGFloat x = b.size.width - kMargin - kDisclosureSize.width;
        const CGFloat y = (b.size.height - kDisclosureSize.height) / 2;
        CGContextSetStrokeColorWithColor(c, UIColor(0.78, 0.78, 0.8, 1));
        CGContextSetLineWidth(c, 2);
        CGContextBeginPath(c);
        CGContextMoveToPoint(c, x + 1, y + 1);
        CGContextAddLineToPoint(c, x + kDisclosureSize.width - 1, y + kDisclosureSize.height / 2);
        CGContextAddLineToPoint(c, x + 1, y + kDisclosureSize.height - 1);
        CGContextStrokePath(c);
    } else if (!accessoryView_ && accessoryType_ == UITableViewCellAccessoryType::Checkmark) {
        const CGFloat x = b.size.width - kMargin - 14;
        const CGFloat y = b.size.height / 2;
        CGContextSetStrokeColorWithColor(c, tintColor());
        CGContextSetLineWidth(c, 2);
        CGContextBeginPath(c);
        CGContextMoveToPoint(c, x, y);
        CGContextAddLineToPoint(c, x + 5, y + 5);
        CGContextAddLineToPoint(c, x + 14, y - 6);
        CGContextStrokePath(c);
    }
    if (separatorShown_) {
        CGContextSetFillColorWithColor(c, separatorColor_);
        // Starts at the text margin and runs to the right edge, half a point high.
        CGContextFillRect(c, CGRectMake(kMargin, b.size.height - 0.5, b.size.width - kMargin, 0.5));
    }
}

void UITableViewCell::touchesBegan(const UITouchSet&, UIEvent*) {
    setHighlighted(true);
}

void UITableViewCell::touchesEnded(const UITouchSet&, UIEvent*) {
    setHighlighted(false);
    if (table_) {
        // Comes last because the delegate may reload the table in response, which queues this
        // cell. A queued cell has no table and reports nothing.
        table_->cellWasTapped(*this);
    }
}

void UITableViewCell::touchesCancelled(const UITouchSet&, UIEvent*) {
    // A cancelled touch is not a tap, so the table isn't told.
    setHighlighted(false);
}
