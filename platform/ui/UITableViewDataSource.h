#pragma once
// Where a table gets its sections, rows and cells. The row count and the cell are required.

#include <memory>
#include <optional>
#include <string>

#include "platform/ui/NSIndexPath.h"

class UITableView;
class UITableViewCell;

class UITableViewDataSource {
public:
    virtual ~UITableViewDataSource() = default;
    virtual long numberOfSectionsInTableView(UITableView& tableView) {
        (void)tableView;
        return 1;
    }
    virtual long numberOfRowsInSection(UITableView& tableView, long section) = 0;
    // Never null for a row below the count.
    virtual std::shared_ptr<UITableViewCell> cellForRowAtIndexPath(UITableView& tableView,
                                                                   NSIndexPath indexPath) = 0;
    // Empty: no title (the default).
    virtual std::optional<std::string> titleForHeaderInSection(UITableView& tableView, long section) {
        (void)tableView, (void)section;
        return std::nullopt;
    }
    virtual std::optional<std::string> titleForFooterInSection(UITableView& tableView, long section) {
        (void)tableView, (void)section;
        return std::nullopt;
    }
};
