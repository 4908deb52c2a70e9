#pragma once
// The list of the kit's screens: a title and one row per screen; a tap pushes that screen.

#include "platform/ui/UITableView.h"
#include "platform/ui/UIViewController.h"

class EditKitListViewController : public UIViewController,
                                  public UITableViewDataSource,
                                  public UITableViewDelegate {
public:
    void viewDidLoad() override;

    long numberOfRowsInSection(UITableView& tableView, long section) override;
    std::shared_ptr<UITableViewCell> cellForRowAtIndexPath(UITableView& tableView,
                                                           NSIndexPath indexPath) override;
    void didSelectRowAtIndexPath(UITableView& tableView, NSIndexPath indexPath) override;

    const std::shared_ptr<UITableView>& tableView() const { return tableView_; }

private:
    std::shared_ptr<UITableView> tableView_;
};
