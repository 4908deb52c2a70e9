/*
 * Shows a photo blended with a generated colour wheel, and a list to choose the blend from.
 * viewDidLoad gives both pictures and the image view to the shared GPUBlendFilter, then tries each
 * type number to fill types_ and titles_, which stay in step and are indexed by row. A tap on a
 * row leads to showBlend, which starts that type with a new slider. The pictures must be set
 * before a blend is started.
 */
#include "BlendsKitScreen.h"

#include <cmath>

#include "EditKitSample.h"

#include "drawing/FilterCatalogue/GPUBlendFilter.h"
#include "platform/core/Log.h"
#include "platform/graphics/UIImage.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UIScreen.h"
#include "platform/ui/UISlider.h"
#include "platform/ui/UITableView.h"
#include "platform/ui/UITableViewCell.h"

namespace {

constexpr long kFirstBlendType = 91;
// With the first number 91 this covers 91 to 115.
constexpr long kBlendTypeCount = 25;

// The foreground: a colour wheel fading out towards the corners, the size of the background.
std::shared_ptr<UIImage> blendKitForeground(int width, int height) {
    std::vector<std::uint8_t> p;
    p.reserve(std::size_t(width) * std::size_t(height) * 4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Offsets from the centre as fractions of each side, about -0.5 to 0.5, so the wheel
            // stretches with a picture that isn't square.
            double dx = (x - width / 2.0) / width, dy = (y - height / 2.0) / height;
            // The angle runs from -pi to pi, which this maps to 0 to 1: straight left is at the
            // ends of the range, straight right is 0.5.
            double hue = std::atan2(dy, dx) / (2 * M_PI) + 0.5;
            // Opaque up to 0.1 from the centre and clear from 0.6 on. The middle of an edge, at
            // 0.5, keeps 0.2; a corner, at about 0.71, would come out negative and is clamped to
            // 0.
            double alpha = std::clamp(1.2 - 2 * std::hypot(dx, dy), 0.0, 1.0);
            double rgb[3];
            for (int k = 0; k < 3; ++k) {
                // Red, green and blue follow the same curve a third of a turn apart. Hue 0 gives t
                // = 0, 1/3 and 2/3, hence 1, 0, 0 (red); hue 0.5 gives 0, 1, 1 (cyan).
                double t = std::fmod(hue + k / 3.0, 1.0);
                rgb[k] = std::clamp(std::abs(t * 6 - 3) - 1, 0.0, 1.0);
            }
            // Colours are stored multiplied by alpha: a full channel at alpha 0.2 becomes 51, the
            // same as the alpha byte.
            for (double c : rgb)
                p.push_back(std::uint8_t(std::lround(c * alpha * 255)));
            p.push_back(std::uint8_t(std::lround(alpha * 255)));
        }
    return UIImage::imageWithPixels(width, height, std::move(p));
}

} // namespace

std::shared_ptr<UIViewController> BlendsKitScreen::make(const std::vector<std::string>&) {
    return std::make_shared<BlendsKitScreen>();
}

void BlendsKitScreen::viewDidLoad() {
    const CGRect bounds = UIScreen::mainScreen().bounds();
    const CGFloat w = bounds.size.width, h = bounds.size.height;
    view()->setBackgroundColor(UIColor::colorWithWhite(0.12, 1));

    auto photo = EditKitSample::photo();
    // Halved on each side, which leaves the blend fewer pixels to work on. The foreground below
    // takes its size from this smaller picture.
    if (photo) photo = photo->resized(CGSizeMake(photo->size().width / 2, photo->size().height / 2));
    imageView_ = UIImageView::create(CGRectMake(0, 64, w, h * 0.45));
    imageView_->setContentMode(UIViewContentMode::ScaleAspectFit);
    imageView_->setImage(photo);
    view()->addSubview(imageView_);

    // Holds the place until a blend is chosen: showBlend takes its frame for the slider that
    // replaces it.
    slider_ = UISlider::create(CGRectMake(20, 64 + h * 0.45 + 8, w - 40, 34));
    slider_->setHidden(true);
    view()->addSubview(slider_);

    blends_ = GPUBlendFilter::sharedInstance();
    blends_->setBackgroundImage(photo);
    if (photo) blends_->setForegroundImage(blendKitForeground(photo->pixelWidth(), photo->pixelHeight()));
    blends_->setImageView(imageView_);

    // The range holds two numbers that build no blend (92 and 94): they are not offered.
    for (long type = kFirstBlendType; type < kFirstBlendType + kBlendTypeCount; ++type) {
        // A separate filter for each number, so that trying them out leaves the shared blend
        // object alone.
        auto probe = GPUShowcaseFilter::create();
        probe->setupFilterWithType(type, nullptr);
        if (!probe->filter()) continue;
        types_.push_back(type);
        titles_.push_back(std::to_string(type) + ". " + probe->filterName());
    }
    // The slider starts 8 below the photo and is 34 high, and 8 more are left under it. On a
    // screen 800 high the photo ends at 424, the slider at 466, and the list starts at 474.
    const CGFloat listTop = 64 + h * 0.45 + 50;
    list_ = UITableView::create(CGRectMake(0, listTop, w, h - listTop), UITableViewStyle::Plain);
    list_->setRowHeight(40);
    auto self = std::dynamic_pointer_cast<BlendsKitScreen>(shared_from_this());
    list_->setDataSource(self);
    list_->setDelegate(self);
    view()->addSubview(list_);
    list_->reloadData();
    EditKitSample::addBackButton(*view());
}

void BlendsKitScreen::showBlend(long type) {
    // A new slider for each blend carries no targets from the one before, so a drag isn't answered
    // twice. It goes in while the old one is still in the view, since that one marks its place.
    auto slider = UISlider::create(slider_->frame());
    view()->insertSubviewBelow(slider, slider_);
    slider_->removeFromSuperview();
    slider_ = slider;
    // The blend object answers the slider itself; the screen only reports what was let go.
    slider_->addTarget(
        this,
        [](UIControl& control, UIEvent*) {
            TLOG_INFO("editkit: blend slider let go at {}", static_cast<UISlider&>(control).value());
        },
        UIControlEventTouchUpInside | UIControlEventTouchUpOutside);
    blends_->startFilterWithType(type, slider_);
    // Logged after the start, so the name and the slider's state are those of the new blend.
    TLOG_INFO("editkit: blend {} \"{}\", slider {}", type, blends_->filterName(),
              slider_->isHidden() ? "hidden" : "shown");
}

long BlendsKitScreen::numberOfRowsInSection(UITableView&, long) {
    return long(titles_.size());
}

std::shared_ptr<UITableViewCell> BlendsKitScreen::cellForRowAtIndexPath(UITableView& tableView,
                                                                        NSIndexPath indexPath) {
    auto cell = tableView.dequeueReusableCellWithIdentifier("blend");
    if (!cell) cell = UITableViewCell::create(UITableViewCellStyle::Default, "blend");
    // Set on every call, because a reused cell still has the text of another row.
    cell->textLabel()->setText(titles_[size_t(indexPath.row)]);
    return cell;
}

void BlendsKitScreen::didSelectRowAtIndexPath(UITableView&, NSIndexPath indexPath) {
    if (indexPath.row < 0 || std::size_t(indexPath.row) >= types_.size()) return;
    showBlend(types_[std::size_t(indexPath.row)]);
}
