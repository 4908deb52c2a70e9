#pragma once
// "blends": the blend filters over two pictures (the sample photo under a colour wheel of our own), a list
// of the blend types that build a blend (23 of the 25 numbers) and the mix slider. The blend object is its
// own delegate, so the screen logs what it starts and what the slider does.

#include <string>
#include <vector>

#include "platform/ui/UITableViewDataSource.h"
#include "platform/ui/UITableViewDelegate.h"
#include "platform/ui/UIViewController.h"

class GPUBlendFilter;
class UIImageView;
class UISlider;
class UITableView;

class BlendsKitScreen : public UIViewController, public UITableViewDataSource, public UITableViewDelegate {
public:
    static std::shared_ptr<UIViewController> make(const std::vector<std::string>& arguments);

    void viewDidLoad() override;

    long numberOfRowsInSection(UITableView& tableView, long section) override;
    std::shared_ptr<UITableViewCell> cellForRowAtIndexPath(UITableView& tableView,
                                                           NSIndexPath indexPath) override;
    void didSelectRowAtIndexPath(UITableView& tableView, NSIndexPath indexPath) override;

    // Blends the two pictures with one of the blend types (what a tap on its row does).
    void showBlend(long type);
    // The blend type of each row, in order.
    const std::vector<long>& rowTypes() const { return types_; }

private:
    std::shared_ptr<GPUBlendFilter> blends_;
    std::shared_ptr<UIImageView> imageView_;
    std::shared_ptr<UISlider> slider_;
    std::shared_ptr<UITableView> list_;
    std::vector<long> types_;
    std::vector<std::string> titles_;
};
