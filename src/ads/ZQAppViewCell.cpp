/*
 * Builds and fills one app row and loads its icon in the background. initWithStyle creates the
 * views once; setAppObject then fills them, calls loadIcon and asks for a new layout, in which
 * layoutSubviews sizes the labels to their texts. Icons are fetched and masked on a worker, stored
 * in a process-wide cache and handed to the main thread, which checks that the row still wants
 * them. Artwork comes from the bundle or is drawn here, and star images are cut from one strip of
 * 11 rows.
 */
#include "ads/ZQAppViewCell.h"

#include "ads/DownloadedImage.h"
#include "ads/ZQAppObject.h"
#include "ads/ZQAppsViewController.h"
#include "platform/core/Bundle.h"
#include "platform/core/Dispatch.h"
#include "platform/core/HTTPClient.h"
#include "platform/core/Log.h"
#include "platform/graphics/UIGraphics.h"
#include "platform/graphics/UIImage.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UITableView.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <list>
#include <map>
#include <mutex>
#include <unordered_map>

namespace {

constexpr std::size_t kIconCacheLimit = 100;

// The icons already masked, by URL; the oldest goes first when the cache is full.
struct IconCache {
    // Guards both containers, since workers store icons while rows look them up.
    std::mutex mutex;
    std::unordered_map<std::string, std::shared_ptr<UIImage>> images;
    // Holds the same URLs as images, in order of first insertion; both have to change together or
    // eviction would miss entries.
    std::list<std::string> order;

    std::shared_ptr<UIImage> find(const std::string& url) {
        std::lock_guard lock(mutex);
        auto it = images.find(url);
        return it == images.end() ? nullptr : it->second;
    }
    void put(const std::string& url, std::shared_ptr<UIImage> image) {
        std::lock_guard lock(mutex);
        // A URL already present gets the new image but keeps its old place in order, so neither a
        // lookup nor a repeated download delays its eviction. With 100 entries, a new URL makes
        // 101 and the front one is dropped.
        if (images.emplace(url, image).second) {
            order.push_back(url);
        } else {
            images[url] = std::move(image);
        }
        while (order.size() > kIconCacheLimit) {
            images.erase(order.front());
            order.pop_front();
        }
    }
    void clear() {
        std::lock_guard lock(mutex);
        images.clear();
        order.clear();
    }
};

IconCache& iconCache() {
    // Built on first use and shared by all cells of the process; the language makes this
    // initialization thread-safe.
    static IconCache cache;
    return cache;
}

// The cell's artwork: the bundle's image, or (when the bundle has none) a plain drawing of the same shape.
std::vector<CGPoint> starPoints(CGRect box) {
    std::vector<CGPoint> points;
    // The centre sits 4% of the height below the middle, because a five-pointed star reaches less
    // far down than up from its centre.
    const CGFloat cx = CGRectGetMidX(box), cy = CGRectGetMidY(box) + box.size.height * 0.04;
    const CGFloat outer = std::min(box.size.width, box.size.height) / 2, inner = outer * 0.45;
    for (int i = 0; i < 10; ++i) {
        // Ten points, 36 degrees apart, starting straight up. Even ones lie on the outer circle
        // and odd ones on the inner, which gives five tips with notches between them.
        const double a = -M_PI / 2 + i * M_PI / 5;
        const CGFloat r = i % 2 ? inner : outer;
        points.push_back(CGPointMake(cx + r * std::cos(a), cy + r * std::sin(a)));
    }
    return points;
}

std::shared_ptr<UIImage> drawnArtwork(const std::string& name) {
    const CGFloat scale = UIGraphicsGetDefaultScale();
    if (name == ZQAppViewCell::kStarsImage) {
        // 11 rows, five stars at the top down to none at the bottom, one half star less a row.
        const CGFloat w = 88, h = 19;
        UIGraphicsBeginImageContextWithOptions(CGSizeMake(w, h * 11), false, scale);
        auto c = UIGraphicsGetCurrentContext();
        for (int row = 0; row < 11; ++row) {
            const int halves = 10 - row;
            for (int k = 0; k < 5; ++k) {
                const CGRect box = CGRectMake(k * w / 5 + 1, row * h + 1, w / 5 - 2, h - 2);
                const auto points = starPoints(box);
                // The whole star is painted gray first, and the orange part then goes over it, so
                // the unfilled remainder stays visible.
                CGContextSetRGBFillColor(c, 0.8, 0.8, 0.8, 1);
                CGContextAddLines(c, points);
                CGContextClosePath(c);
                CGContextFillPath(c);
                // How many halves of star k are orange. In row 1 there are 9 halves: stars 0 to 3
                // get 2 each, and star 4 gets 9 - 8 = 1, so its clip is half the box width.
                const int filled = std::clamp(halves - 2 * k, 0, 2);
                if (!filled) continue;
                // Saved and restored around the clip, which would otherwise also cut off the stars
                // drawn after this one.
                CGContextSaveGState(c);
                CGContextClipToRect(
                    c, CGRectMake(box.origin.x, box.origin.y, box.size.width * filled / 2, box.size.height));
                CGContextSetRGBFillColor(c, 1, 0.62, 0.04, 1);
                CGContextAddLines(c, points);
                CGContextClosePath(c);
                CGContextFillPath(c);
                CGContextRestoreGState(c);
            }
        }
        auto image = UIGraphicsGetImageFromCurrentImageContext();
        UIGraphicsEndImageContext();
        return image;
    }
    // These sizes match the image views: 66 x 67 for the shadow and 64 x 64 for the icon, which
    // the placeholder and mask share.
    const CGSize size = name == ZQAppViewCell::kShadowImage ? CGSizeMake(66, 67) : CGSizeMake(64, 64);
    UIGraphicsBeginImageContextWithOptions(size, false, scale);
    auto c = UIGraphicsGetCurrentContext();
    const CGRect r = CGRectMake(0, 0, size.width, size.height);
    // A rounded rectangle as a polygon: each corner a quarter circle of 8 steps.
    auto rounded = [&](CGRect box, CGFloat radius) {
        const CGFloat x0 = box.origin.x + radius, y0 = box.origin.y + radius;
        const CGFloat x1 = CGRectGetMaxX(box) - radius, y1 = CGRectGetMaxY(box) - radius;
        // Centres run clockwise from the top right, in step with the angles below: corner 0 sweeps
        // from straight up to the right, corner 1 from right to down. Another order would make the
        // outline cross itself.
        const CGPoint centres[4] = {{x1, y0}, {x1, y1}, {x0, y1}, {x0, y0}};
        std::vector<CGPoint> points;
        for (int corner = 0; corner < 4; ++corner)
            for (int step = 0; step <= 8; ++step) {
                const double a = -M_PI / 2 + corner * M_PI / 2 + step * M_PI / 16;
                points.push_back(CGPointMake(centres[corner].x + radius * std::cos(a),
                                             centres[corner].y + radius * std::sin(a)));
            }
        CGContextAddLines(c, points);
        CGContextClosePath(c);
    };
    if (name == ZQAppViewCell::kShadowImage) {
        CGContextSetRGBFillColor(c, 0, 0, 0, 0.18);
        // Starts one point down, so the shape's top lines up with the icon while its lower edge
        // shows beneath it.
        rounded(CGRectMake(0, 1, size.width, size.height - 1), 15);
    } else if (name == ZQAppViewCell::kPlaceholderImage) {
        CGContextSetRGBFillColor(c, 0.88, 0.88, 0.9, 1);
        rounded(r, 14);
    } else {
        // The remaining name in use is the mask. Its alpha is what maskedIcon reads, so the inside
        // has to be fully opaque.
        CGContextSetRGBFillColor(c, 1, 1, 1, 1);
        rounded(r, 14);
    }
    CGContextFillPath(c);
    auto image = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    return image;
}

std::shared_ptr<UIImage> artwork(const char* name) {
    if (auto image = UIImage::imageNamed(name)) return image;
    // The lock is needed because the main thread asks for placeholders while workers ask for the
    // mask. It is held during drawing, so each missing image is drawn once and then reused.
    static std::mutex mutex;
    static std::map<std::string, std::shared_ptr<UIImage>> drawn;
    std::lock_guard lock(mutex);
    auto& image = drawn[name];
    if (!image) image = drawnArtwork(name);
    return image;
}

const std::array<std::shared_ptr<UIImage>, 11>& starImages() {
    static const std::array<std::shared_ptr<UIImage>, 11> images = [] {
        std::array<std::shared_ptr<UIImage>, 11> out{};
        auto strip = artwork(ZQAppViewCell::kStarsImage);
        // Without a strip all 11 entries stay null, and starImage then returns null for every
        // index.
        if (!strip) return out;
        // Cropping works in pixels, not points. A drawn strip at scale 2 is 418 pixels high, so a
        // row is 38 and image 9 starts at (10 - 9) x 38 = 38. Rounding keeps the cuts on whole
        // pixels when the height is not a multiple of 11.
        const double rowHeight = double(strip->pixelHeight()) / 11;
        for (int i = 0; i <= 10; ++i) {
            // Row 0 at the top shows five stars, so star image i is row 10 - i.
            auto row = strip->croppedToRect(
                CGRectMake(0, std::round((10 - i) * rowHeight), strip->pixelWidth(), std::round(rowHeight)));
            if (row)
                out[std::size_t(i)] = UIImage::imageWithImage(row, strip->scale(), row->imageOrientation());
        }
        return out;
    }();
    return images;
}

std::string cellLocalized(const std::string& key) {
    return Bundle::mainBundle().localizedString(key);
}

const UIColor& buttonBlue() {
    static const UIColor blue(0, 0.49, 0.96, 1);
    return blue;
}

std::shared_ptr<UIImage> filledImage(const UIColor& color) {
    // One pixel is enough for a plain colour, because a button's background image is stretched to
    // its bounds.
    UIGraphicsBeginImageContextWithOptions(CGSizeMake(1, 1), true, 1);
    auto c = UIGraphicsGetCurrentContext();
    CGContextSetFillColorWithColor(c, color);
    CGContextFillRect(c, CGRectMake(0, 0, 1, 1));
    auto image = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    return image;
}

// The icon drawn opaque at the given size and screen scale, cut to the mask's shape (its alpha).
std::shared_ptr<UIImage> maskedIcon(const std::shared_ptr<UIImage>& icon, CGSize size) {
    const CGFloat scale = UIGraphicsGetDefaultScale();
    // The opaque context gives every pixel full alpha, so after the multiplication below the
    // result's alpha is exactly the mask's.
    UIGraphicsBeginImageContextWithOptions(size, true, scale);
    icon->drawInRect(CGRectMake(0, 0, size.width, size.height));
    auto drawn = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    auto mask = artwork(ZQAppViewCell::kMaskImage);
    if (!drawn || !mask) return drawn;
    // The mask is redrawn at the icon's size and scale so that the two pixel buffers line up; this
    // context keeps transparency, as the mask's alpha is the part that counts.
    UIGraphicsBeginImageContextWithOptions(size, false, scale);
    mask->drawInRect(CGRectMake(0, 0, size.width, size.height));
    auto fittedMask = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    // The loop uses one index for both buffers, so they have to be equally long. Without a fitting
    // mask the square icon is returned instead.
    if (!fittedMask || fittedMask->pixels().size() != drawn->pixels().size()) return drawn;
    std::vector<std::uint8_t> px = drawn->pixels();
    const auto& m = fittedMask->pixels();
    for (std::size_t i = 0; i < px.size(); i += 4) {
        const unsigned a = m[i + 3];
        // All four bytes are scaled, colours included, which keeps them premultiplied by the new
        // alpha. A colour of 200 under a mask alpha of 128 becomes 200 x 128 / 255 = 100, rounded
        // down.
        for (std::size_t k = 0; k < 4; ++k)
            px[i + k] = std::uint8_t(px[i + k] * a / 255);
    }
    return UIImage::imageWithPixels(drawn->pixelWidth(), drawn->pixelHeight(), std::move(px), scale);
}

std::shared_ptr<UILabel> smallLabel(CGFloat size, const UIColor& color) {
    auto label = UILabel::create();
    label->setFont(UIFont::systemFontOfSize(size));
    label->setTextColor(color);
    label->setBackgroundColor(UIColor::clearColor());
    return label;
}

} // namespace

std::shared_ptr<ZQAppViewCell> ZQAppViewCell::create(const std::string& reuseIdentifier, CGFloat width) {
    auto cell = std::make_shared<ZQAppViewCell>();
    cell->initWithStyle(UITableViewCellStyle::Default, reuseIdentifier);
    // The views were laid out for a width of 320; this frame brings in the real width, and the
    // autoresizing masks of the top line and button are there for that change.
    cell->setFrame(CGRectMake(0, 0, width, kRowHeight));
    return cell;
}

void ZQAppViewCell::initWithStyle(UITableViewCellStyle style, const std::string& reuseIdentifier) {
    UITableViewCell::initWithStyle(style, reuseIdentifier);
    // Has to come before the width is read below, since the top line and button are placed from
    // it.
    setFrame(CGRectMake(0, 0, 320, kRowHeight));
    setBackgroundColor(UIColor::whiteColor());
    setSelectionStyle(UITableViewCellSelectionStyle::Gray);
    const CGFloat width = bounds().size.width;
    const auto content = contentView();
    auto addSubview = [&content](const std::shared_ptr<UIView>& v) { content->addSubview(v); };

    auto topLine = UIView::create(CGRectMake(0, 0, width, 1));
    topLine->setBackgroundColor(UIColor::whiteColor());
    topLine->setAutoresizingMask(UIViewAutoresizingFlexibleWidth);
    addSubview(topLine);

    // Added before the icon so that it lies behind it. It extends one point beyond the icon at the
    // left, top and right and two points at the bottom.
    auto shadow = UIImageView::create(CGRectMake(11, 8, 66, 67));
    shadow->setContentMode(UIViewContentMode::ScaleAspectFit);
    shadow->setImage(artwork(kShadowImage));
    addSubview(shadow);

    iconView_ = UIImageView::create(CGRectMake(12, 9, 64, 64));
    iconView_->setContentMode(UIViewContentMode::ScaleAspectFit);
    addSubview(iconView_);

    nameLabel_ = smallLabel(12, UIColor::blackColor());
    addSubview(nameLabel_);
    genreLabel_ = smallLabel(10, UIColor::darkGrayColor());
    addSubview(genreLabel_);

    // 44 x 9.5 is half the size of a drawn 88 x 19 star row, so the proportions are kept.
    starImageView_ = UIImageView::create(CGRectMake(88, 54, 44, 9.5));
    starImageView_->setContentMode(UIViewContentMode::ScaleAspectFill);
    starImageView_->setClipsToBounds(true);
    addSubview(starImageView_);

    noRatingsLabel_ = smallLabel(10, UIColor::darkGrayColor());
    noRatingsLabel_->setText(cellLocalized("No Ratings"));
    // The text never changes, so the label is measured once here and not in layoutSubviews. The
    // huge bounds mean no limit in practice. It shares its position with the stars, and
    // setAppObject shows one or the other.
    const CGSize fit = noRatingsLabel_->sizeThatFits(CGSizeMake(1e6, 1e6));
    noRatingsLabel_->setFrame(CGRectMake(88, 54, fit.width, fit.height));
    noRatingsLabel_->setHidden(true);
    addSubview(noRatingsLabel_);

    ratingsLabel_ = smallLabel(10, UIColor::darkGrayColor());
    addSubview(ratingsLabel_);

    purchaseButton_ = UIButton::buttonWithType(UIButtonType::Custom);
    purchaseButton_->setFrame(CGRectMake(width - 67, 28, 56, 26));
    purchaseButton_->setAutoresizingMask(UIViewAutoresizingFlexibleLeftMargin);
    purchaseButton_->setTitleColor(buttonBlue(), UIControlStateNormal);
    purchaseButton_->setTitleColor(UIColor::whiteColor(), UIControlStateHighlighted);
    purchaseButton_->layer().setBorderWidth(1);
    purchaseButton_->layer().setBorderColor(buttonBlue());
    purchaseButton_->setCornerRadius(4);
    purchaseButton_->setClipsToBounds(true);
    purchaseButton_->setBackgroundImage(filledImage(buttonBlue()), UIControlStateHighlighted);
    purchaseButton_->titleLabel()->setFont(UIFont::boldSystemFontOfSize(12));
    // A title until setAppObject puts the price there.
    std::string view = cellLocalized("View");
    std::transform(view.begin(), view.end(), view.begin(),
                   [](unsigned char c) { return char(std::toupper(c)); });
    purchaseButton_->setTitle(view, UIControlStateNormal);
    // The closure holds a bare this: the cell owns the button, so a shared pointer to the cell in
    // here would make a cycle and keep both alive.
    purchaseButton_->addTarget(
        this, [this](UIControl&, UIEvent*) { purchaseButton(); }, UIControlEventTouchUpInside);
    setAccessoryView(purchaseButton_);
}

void ZQAppViewCell::layoutSubviews() {
    UITableViewCell::layoutSubviews();
    // The 165 leaves 88 points on the left for the icon and 77 on the right for the button. In a
    // row of 320 the name gets 155 and ends at 243 at most, ten points before the button's frame
    // at 253.
    const CGFloat w = bounds().size.width - 165;
    CGSize name = nameLabel_->sizeThatFits(CGSizeMake(w, 1e6));
    nameLabel_->setFrame(CGRectMake(88, 20, std::min(name.width, w), name.height));
    const CGSize genre = genreLabel_->sizeThatFits(CGSizeMake(1e6, 1e6));
    genreLabel_->setFrame(CGRectMake(88, 38, genre.width, genre.height));
    const CGSize ratings = ratingsLabel_->sizeThatFits(CGSizeMake(1e6, 1e6));
    ratingsLabel_->setFrame(CGRectMake(135, 52, ratings.width, ratings.height));
}

long ZQAppViewCell::starIndexForRating(double rating) {
    // Tested before the cast, because converting NaN or infinity to long is undefined. A rating of
    // 3.7 gives floor(7.4) = 7, which is three and a half stars.
    if (!std::isfinite(rating)) return 0;
    return std::clamp(long(std::floor(2 * rating)), 0L, 10L);
}

std::shared_ptr<UIImage> ZQAppViewCell::starImage(long index) {
    // Clamped here as well, since callers may pass an index that did not come from
    // starIndexForRating.
    return starImages()[std::size_t(std::clamp(index, 0L, 10L))];
}

std::shared_ptr<UIImage> ZQAppViewCell::cachedIcon(const std::string& url) {
    return iconCache().find(url);
}

void ZQAppViewCell::clearIconCache() {
    iconCache().clear();
}

void ZQAppViewCell::setAppObject(const std::shared_ptr<ZQAppObject>& appObject) {
    appObject_ = appObject;
    // For null the labels, stars and icon keep what they show; just the stored object is cleared.
    if (!appObject) return;
    nameLabel_->setText(appObject->name());
    genreLabel_->setText(appObject->genre());
    ratingsLabel_->setText("(" + std::to_string(appObject->userRatingCount()) + ")");
    // Decided by the rating count and not by the rating: a count of 0 shows "No Ratings" in place
    // of the stars and the count.
    const bool rated = appObject->userRatingCount() != 0;
    ratingsLabel_->setHidden(!rated);
    starImageView_->setHidden(!rated);
    noRatingsLabel_->setHidden(rated);
    purchaseButton_->setTitle(appObject->formattedPrice(), UIControlStateNormal);
    starImageView_->setImage(starImage(starIndexForRating(appObject->userRating())));
    loadIcon();
    // The label frames depend on the texts just set, so they have to be computed again.
    setNeedsLayout();
}

// Needs appObject_ to be set. The cell has to be owned by a shared_ptr too, as create arranges, or
// shared_from_this throws.
void ZQAppViewCell::loadIcon() {
    const std::string url = appObject_->iconURL();
    // A new string object for each call serves as a ticket for this load. It is replaced before
    // the cache lookup, so a cached or empty URL also makes an earlier download still under way
    // lose its claim on the row.
    iconURL_ = std::make_shared<const std::string>(url);
    if (auto cached = iconCache().find(url)) {
        iconView_->setImage(cached);
        return;
    }
    iconView_->setImage(artwork(kPlaceholderImage));
    if (url.empty()) return;
    // Weak pointers let the cell go away during a download, and the ticket expires as soon as
    // iconURL_ is replaced.
    std::weak_ptr<ZQAppViewCell> weak = std::static_pointer_cast<ZQAppViewCell>(shared_from_this());
    std::weak_ptr<const std::string> wanted = iconURL_;
    // Read here, before the dispatch, so that the worker does not touch the view.
    const CGSize size = iconView_->bounds().size;
    DispatchQueue::global().async([weak, wanted, url, size] {
        auto result = HTTPClient::sendSynchronousRequest(HTTPRequest(url, 15));
        if (result.error || result.data.empty()) return; // the placeholder stays
        auto icon = DownloadedImage::imageWithData(result.data, size);
        if (!icon) return;
        auto masked = maskedIcon(icon, size);
        if (!masked) return;
        // Stored before the row is checked, so the work is kept for later rows even when this one
        // has moved on.
        iconCache().put(url, masked);
        // Views are changed on the main thread, which is also where setAppObject is expected to
        // run, so the ticket cannot change between the check and the update.
        dispatchAsyncToMain([weak, wanted, masked] {
            auto cell = weak.lock();
            // Only when the row still shows the same icon URL object.
            if (!cell || !wanted.lock() || cell->iconURL_ != wanted.lock()) return;
            UIView::transitionWithView(cell->iconView_, 0.5, UIViewAnimationOptionTransitionCrossDissolve,
                                       [cell, masked] { cell->iconView_->setImage(masked); });
        });
    });
}

void ZQAppViewCell::purchaseButton() {
    // Climbs from the cell to the nearest enclosing table and stops there. Nothing happens when
    // there is no table, when it has no index path for this cell or when its delegate is not a
    // ZQAppsViewController.
    for (auto v = superview(); v; v = v->superview()) {
        auto table = std::dynamic_pointer_cast<UITableView>(v);
        if (!table) continue;
        auto indexPath = table->indexPathForCell(*this);
        auto list = std::dynamic_pointer_cast<ZQAppsViewController>(table->delegate());
        if (indexPath && list) list->accessoryButtonTappedForRowWithIndexPath(*table, *indexPath);
        return;
    }
}
