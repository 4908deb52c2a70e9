/*
 * Builds a list of filter titles once, then runs the photo through one shared catalogue for the
 * row that is tapped. The tap leads to showType, which hands the catalogue a new slider and shows
 * the picture it returns; pictures that come later arrive through refilterWithResult and replace
 * it. Rows count from 0 and filter types from 1, so the two are one apart. viewDidLoad has to run
 * first, because it sets the photo, slider and catalogue that showType relies on.
 */
#include "FiltersKitScreen.h"

#include "EditKitSample.h"

#include "drawing/FilterCatalogue/GPUShowcaseFilter.h"
#include "platform/core/Log.h"
#include "platform/graphics/UIFont.h"
#include "platform/graphics/UIImage.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UIScreen.h"
#include "platform/ui/UISlider.h"
#include "platform/ui/UITableView.h"
#include "platform/ui/UITableViewCell.h"

namespace {

// The last type, not one past it: the loop that fills the titles runs from 1 up to and including
// this number.
constexpr long kFilterTypeCount = 121;

// The photo at half size: big enough to judge a filter, small enough to refilter at once on a CPU rasteriser.
std::shared_ptr<UIImage> filterKitPhoto() {
    auto photo = EditKitSample::photo();
    // Without a sample photo the result is null, and the screen still builds its list around an
    // empty picture.
    if (!photo) return nullptr;
    return photo->resized(CGSizeMake(photo->size().width / 2, photo->size().height / 2));
}

} // namespace

std::shared_ptr<UIViewController> FiltersKitScreen::make(const std::vector<std::string>&) {
    return std::make_shared<FiltersKitScreen>();
}

void FiltersKitScreen::viewDidLoad() {
    const CGRect bounds = UIScreen::mainScreen().bounds();
    const CGFloat w = bounds.size.width, h = bounds.size.height;
    view()->setBackgroundColor(UIColor::colorWithWhite(0.12, 1));
    photo_ = filterKitPhoto();

    imageView_ = UIImageView::create(CGRectMake(0, 64, w, h * 0.45));
    imageView_->setContentMode(UIViewContentMode::ScaleAspectFit);
    imageView_->setImage(photo_);
    view()->addSubview(imageView_);

    slider_ = UISlider::create(CGRectMake(20, 64 + h * 0.45 + 8, w - 40, 34));
    slider_->setHidden(true);
    view()->addSubview(slider_);

    // A throwaway catalogue is set up for each type just to read its name, which leaves the shared
    // one alone. Type 1 lands in titles_[0].
    for (long type = 1; type <= kFilterTypeCount; ++type) {
        auto catalogue = GPUShowcaseFilter::create();
        catalogue->setupFilterWithType(type, nullptr);
        titles_.push_back(std::to_string(type) + ". " + catalogue->filterName());
    }
    const CGFloat listTop = 64 + h * 0.45 + 50;
    list_ = UITableView::create(CGRectMake(0, listTop, w, h - listTop), UITableViewStyle::Plain);
    list_->setRowHeight(40);
    auto self = std::dynamic_pointer_cast<FiltersKitScreen>(shared_from_this());
    list_->setDataSource(self);
    list_->setDelegate(self);
    view()->addSubview(list_);
    // Comes after the titles are filled and the data source is set, since the row count is the
    // size of titles_.
    list_->reloadData();

    catalogue_ = GPUShowcaseFilter::sharedInstance();
    catalogue_->setDelegate(self);
    EditKitSample::addBackButton(*view());
}

void FiltersKitScreen::showType(long type) {
    // A fresh slider for each type, so that it takes the type's own range (a used one keeps its range).
    auto slider = UISlider::create(slider_->frame());
    // The old slider must still be in the view here, as it marks the place for the new one; it is
    // removed only afterwards.
    view()->insertSubviewBelow(slider, slider_);
    slider_->removeFromSuperview();
    slider_ = slider;
    auto result = catalogue_->filterImage(photo_, type, slider_);
    imageView_->setImage(result);
    TLOG_INFO("editkit: filter {} \"{}\", slider {} at {} in {}...{}", type, catalogue_->filterName(),
              slider_->isHidden() ? "hidden" : "shown", slider_->value(), slider_->minimumValue(),
              slider_->maximumValue());
}

void FiltersKitScreen::filterSettingsSliderValueChanged() {
    TLOG_INFO("editkit: slider let go at {}", slider_->value());
}

void FiltersKitScreen::refilterWithResult(const std::shared_ptr<UIImage>& result) {
    // A null result is passed on as well, and the log then says "nothing".
    imageView_->setImage(result);
    TLOG_INFO("editkit: refiltered {}", result ? "a picture" : "nothing");
}

long FiltersKitScreen::numberOfRowsInSection(UITableView&, long) {
    return long(titles_.size());
}

std::shared_ptr<UITableViewCell> FiltersKitScreen::cellForRowAtIndexPath(UITableView& tableView,
                                                                         NSIndexPath indexPath) {
    auto cell = tableView.dequeueReusableCellWithIdentifier("filter");
    if (!cell) cell = UITableViewCell::create(UITableViewCellStyle::Default, "filter");
    // Set on reused cells too, which would otherwise still show the title of the row they served
    // before.
    cell->textLabel()->setText(titles_[size_t(indexPath.row)]);
    return cell;
}

void FiltersKitScreen::didSelectRowAtIndexPath(UITableView&, NSIndexPath indexPath) {
    // Row 0 is type 1 and row 120 is type 121.
    showType(indexPath.row + 1);
}
