#pragma once
// A table: a vertical scroll view of sections, each an optional header, rows and an optional footer. Only
// the rows in view exist as cells; cells that leave the view go to a queue per reuse identifier and come
// back through dequeueReusableCellWithIdentifier. A tap on a row selects it and tells the delegate.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/NSIndexPath.h"
#include "platform/ui/UIScrollView.h"
#include "platform/ui/UITableViewCell.h"
#include "platform/ui/UITableViewDataSource.h"
#include "platform/ui/UITableViewDelegate.h"

enum class UITableViewStyle { Plain, Grouped };
enum class UITableViewCellSeparatorStyle { None, SingleLine };

class UITableView : public UIScrollView {
public:
    static constexpr CGFloat kDefaultRowHeight = 44;
    // Header and footer heights when neither the delegate nor a title sets one.
    static constexpr CGFloat kGroupedSectionSpacing = 18;
    static constexpr CGFloat kTitleHeight = 28;

    static std::shared_ptr<UITableView> create(CGRect frame, UITableViewStyle style);
    void initWithFrame(CGRect frame) override;

    UITableViewStyle style() const { return style_; }
    std::shared_ptr<UITableViewDataSource> dataSource() const { return dataSource_.lock(); }
    void setDataSource(const std::shared_ptr<UITableViewDataSource>& dataSource) { dataSource_ = dataSource; }
    std::shared_ptr<UITableViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<UITableViewDelegate>& delegate);

    CGFloat rowHeight() const { return rowHeight_; }
    void setRowHeight(CGFloat height) { rowHeight_ = height; }
    UITableViewCellSeparatorStyle separatorStyle() const { return separatorStyle_; }
    void setSeparatorStyle(UITableViewCellSeparatorStyle style) { separatorStyle_ = style; }
    UIColor separatorColor() const { return separatorColor_; }
    void setSeparatorColor(UIColor color) { separatorColor_ = color; }

    // Asks the data source and delegate again and rebuilds the rows in view; the offset is kept.
    void reloadData();
    // A queued cell of that identifier (prepared for reuse), or null.
    std::shared_ptr<UITableViewCell> dequeueReusableCellWithIdentifier(const std::string& identifier);

    long numberOfSections() const { return long(sections_.size()); }
    long numberOfRowsInSection(long section) const;
    // In the table's content coordinates; CGRectZero for a place that does not exist.
    CGRect rectForRowAtIndexPath(NSIndexPath indexPath) const;
    CGRect rectForHeaderInSection(long section) const;
    CGRect rectForFooterInSection(long section) const;
    std::optional<NSIndexPath> indexPathForRowAtPoint(CGPoint point) const;

    // The cell of a row in view, else null.
    std::shared_ptr<UITableViewCell> cellForRowAtIndexPath(NSIndexPath indexPath) const;
    std::optional<NSIndexPath> indexPathForCell(const UITableViewCell& cell) const;
    std::vector<std::shared_ptr<UITableViewCell>> visibleCells() const;
    std::vector<NSIndexPath> indexPathsForVisibleRows() const;
    // The header view of a section in view, else null.
    std::shared_ptr<UIView> headerViewForSection(long section) const;

    std::optional<NSIndexPath> indexPathForSelectedRow() const { return selected_; }
    // Selecting in code does not tell the delegate.
    void selectRowAtIndexPath(std::optional<NSIndexPath> indexPath, bool animated);
    void deselectRowAtIndexPath(NSIndexPath indexPath, bool animated);

    void layoutSubviews() override;
    void setBounds(CGRect bounds) override;

    // A cell reports a finished tap on itself.
    void cellWasTapped(UITableViewCell& cell);

private:
    struct Section {
        CGFloat headerHeight = 0;
        CGFloat footerHeight = 0;
        CGFloat top = 0; // header top in content coordinates
        std::vector<CGFloat> rowHeights;
        std::optional<std::string> headerTitle;
        std::optional<std::string> footerTitle;
        CGFloat rowsHeight() const;
    };

    void computeGeometry();
    void layoutVisibleRows();
    void enqueue(const std::shared_ptr<UITableViewCell>& cell);
    std::shared_ptr<UIView> makeSupplementaryView(long section, bool header);

    UITableViewStyle style_ = UITableViewStyle::Plain;
    std::weak_ptr<UITableViewDataSource> dataSource_;
    std::weak_ptr<UITableViewDelegate> delegate_;
    CGFloat rowHeight_ = kDefaultRowHeight;
    UITableViewCellSeparatorStyle separatorStyle_ = UITableViewCellSeparatorStyle::SingleLine;
    UIColor separatorColor_;
    bool loaded_ = false;
    bool layingOut_ = false;
    std::vector<Section> sections_;
    std::map<NSIndexPath, std::shared_ptr<UITableViewCell>> visible_;
    std::map<long, std::shared_ptr<UIView>> headers_;
    std::map<long, std::shared_ptr<UIView>> footers_;
    std::map<std::string, std::vector<std::shared_ptr<UITableViewCell>>> reusable_;
    std::optional<NSIndexPath> selected_;
};
