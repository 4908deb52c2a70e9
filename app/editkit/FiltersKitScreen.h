#pragma once
// "filters": the filter catalogue over the sample photo: a list of the 121 types and the catalogue's
// slider; the screen is the catalogue's delegate and shows each refiltered picture.

#include <string>
#include <vector>

#include "drawing/FilterCatalogue/GPUShowcaseFilterDelegate.h"
#include "platform/ui/UITableViewDataSource.h"
#include "platform/ui/UITableViewDelegate.h"
#include "platform/ui/UIViewController.h"

class GPUShowcaseFilter;
class UIImage;
class UIImageView;
class UISlider;
class UITableView;

class FiltersKitScreen : public UIViewController,
                         public GPUShowcaseFilterDelegate,
                         public UITableViewDataSource,
                         public UITableViewDelegate {
public:
    static std::shared_ptr<UIViewController> make(const std::vector<std::string>& arguments);

    void viewDidLoad() override;

    bool respondsToFilterSettingsSliderValueChanged() const override { return true; }
    void filterSettingsSliderValueChanged() override;
    bool respondsToRefilterWithResult() const override { return true; }
    void refilterWithResult(const std::shared_ptr<UIImage>& result) override;

    long numberOfRowsInSection(UITableView& tableView, long section) override;
    std::shared_ptr<UITableViewCell> cellForRowAtIndexPath(UITableView& tableView,
                                                           NSIndexPath indexPath) override;
    void didSelectRowAtIndexPath(UITableView& tableView, NSIndexPath indexPath) override;

    // Shows the photo through catalogue type `type` (what a tap on its row does).
    void showType(long type);

private:
    std::shared_ptr<GPUShowcaseFilter> catalogue_;
    std::shared_ptr<UIImage> photo_;
    std::shared_ptr<UIImageView> imageView_;
    std::shared_ptr<UISlider> slider_;
    std::shared_ptr<UITableView> list_;
    std::vector<std::string> titles_; // "N. Title" per type 1...121
};
