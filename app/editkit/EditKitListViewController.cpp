/*
 * Shows the rows of editKitScreens() in a table below a fixed title and opens the one tapped. The
 * controller is the table's data source and delegate, and keeps no copy of the rows: the count,
 * the titles and the tap all read that one list by row index. A tap builds a new screen with no
 * arguments and pushes it on the app's navigation.
 */
#include "EditKitListViewController.h"

#include "EditKitScreens.h"

#include "ads/TavikAD.h"
#include "platform/graphics/UIFont.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UIScreen.h"

namespace {

// The title label starts at 20 and is 64 - 20 = 44 high, so it ends exactly where the table
// begins.
constexpr CGFloat kKitTitleHeight = 64;
constexpr char kKitCellIdentifier[] = "EditKitScreenCell";

} // namespace

void EditKitListViewController::viewDidLoad() {
    const CGRect bounds = UIScreen::mainScreen().bounds();
    view()->setBackgroundColor(UIColor::whiteColor());

    auto title = UILabel::create(CGRectMake(0, 20, bounds.size.width, kKitTitleHeight - 20));
    title->setText("Editing kit");
    title->setFont(UIFont::boldSystemFontOfSize(20));
    title->setTextAlignment(NSTextAlignment::Center);
    view()->addSubview(title);

    tableView_ = UITableView::create(
        CGRectMake(0, kKitTitleHeight, bounds.size.width, bounds.size.height - kKitTitleHeight),
        UITableViewStyle::Plain);
    // shared_from_this() needs the controller to be held by a shared_ptr already when its view
    // loads.
    auto self = std::dynamic_pointer_cast<EditKitListViewController>(shared_from_this());
    tableView_->setDataSource(self);
    tableView_->setDelegate(self);
    view()->addSubview(tableView_);
    tableView_->reloadData();
}

long EditKitListViewController::numberOfRowsInSection(UITableView&, long) {
    return long(editKitScreens().size());
}

std::shared_ptr<UITableViewCell> EditKitListViewController::cellForRowAtIndexPath(UITableView& tableView,
                                                                                  NSIndexPath indexPath) {
    auto cell = tableView.dequeueReusableCellWithIdentifier(kKitCellIdentifier);
    if (!cell) cell = UITableViewCell::create(UITableViewCellStyle::Default, kKitCellIdentifier);
    // Set on every pass, since a reused cell still carries another row's title.
    cell->textLabel()->setText(editKitScreens()[std::size_t(indexPath.row)].title);
    cell->setAccessoryType(UITableViewCellAccessoryType::DisclosureIndicator);
    return cell;
}

void EditKitListViewController::didSelectRowAtIndexPath(UITableView& tableView, NSIndexPath indexPath) {
    tableView.deselectRowAtIndexPath(indexPath, true);
    const auto& screen = editKitScreens()[std::size_t(indexPath.row)];
    // A maker that returns null leaves the list on show.
    if (auto controller = screen.make({})) TavikAD::pushViewController(controller, true);
}
