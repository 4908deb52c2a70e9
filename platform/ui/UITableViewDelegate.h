#pragma once
// What a table asks of and tells its delegate, which is also its scroll view's delegate. Sizes answer an
// empty optional when not implemented, so the table's own values apply.

#include <memory>
#include <optional>

#include "platform/ui/NSIndexPath.h"
#include "platform/ui/UIScrollView.h"

class UITableView;
class UITableViewCell;

class UITableViewDelegate : public UIScrollViewDelegate {
public:
    virtual std::optional<CGFloat> heightForRowAtIndexPath(UITableView& tableView, NSIndexPath indexPath) {
        (void)tableView, (void)indexPath;
        return std::nullopt;
    }
    virtual std::optional<CGFloat> heightForHeaderInSection(UITableView& tableView, long section) {
        (void)tableView, (void)section;
        return std::nullopt;
    }
    virtual std::optional<CGFloat> heightForFooterInSection(UITableView& tableView, long section) {
        (void)tableView, (void)section;
        return std::nullopt;
    }
    // Null: the table's own header (the title, when there is one).
    virtual std::shared_ptr<UIView> viewForHeaderInSection(UITableView& tableView, long section) {
        (void)tableView, (void)section;
        return nullptr;
    }
    virtual std::shared_ptr<UIView> viewForFooterInSection(UITableView& tableView, long section) {
        (void)tableView, (void)section;
        return nullptr;
    }
    virtual void willDisplayCell(UITableView& tableView, UITableViewCell& cell, NSIndexPath indexPath) {
        (void)tableView, (void)cell, (void)indexPath;
    }
    virtual void didSelectRowAtIndexPath(UITableView& tableView, NSIndexPath indexPath) {
        (void)tableView, (void)indexPath;
    }
    virtual void didDeselectRowAtIndexPath(UITableView& tableView, NSIndexPath indexPath) {
        (void)tableView, (void)indexPath;
    }
};
