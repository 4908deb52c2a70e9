/*
 * Turns the data source's sections into cached heights and keeps views for the part in sight.
 * reloadData empties the view maps, has computeGeometry rebuild the sections, and ends in
 * layoutVisibleRows, which matches cells, headers and footers to the current bounds. Scrolling and
 * resizing arrive through setBounds, and the first load happens in layoutSubviews once a data
 * source is set. The rect methods read the cached sections, so changes in the data source stay
 * unseen until the next reload. The selection is stored as an index path and therefore outlives
 * the cell that shows it.
 */
#include "platform/ui/UITableView.h"

#include "platform/ui/UILabel.h"

#include <algorithm>

CGFloat UITableView::Section::rowsHeight() const {
    CGFloat total = 0;
    for (CGFloat h : rowHeights) {
        total += h;
    }
    return total;
}

std::shared_ptr<UITableView> UITableView::create(CGRect frame, UITableViewStyle style) {
    auto table = std::make_shared<UITableView>();
    // The style must be set before initWithFrame, which chooses the background color from it.
    table->style_ = style;
    table->initWithFrame(frame);
    return table;
}

void UITableView::initWithFrame(CGRect frame) {
    UIScrollView::initWithFrame(frame);
    separatorColor_ = UIColor(0.78, 0.78, 0.8, 1);
    setAlwaysBounceVertical(true);
    setBackgroundColor(style_ == UITableViewStyle::Grouped ? UIColor(0.94, 0.94, 0.96, 1)
                                                           : UIColor::whiteColor());
}

void UITableView::setDelegate(const std::shared_ptr<UITableViewDelegate>& delegate) {
    delegate_ = delegate;
    // The base class gets the delegate too, because the table's own field serves just the table's
    // callbacks.
    UIScrollView::setDelegate(delegate);
}

long UITableView::numberOfRowsInSection(long section) const {
    if (section < 0 || section >= long(sections_.size())) {
        return 0;
    }
    return long(sections_[section].rowHeights.size());
}

// Asks for all titles, counts and heights once and stacks the sections from y = 0. A plain section
// with a title, three default rows and no footer takes 28 + 3 * 44 = 160 points, so the next
// section starts at 160. Without a data source the table has no sections and no content height.
void UITableView::computeGeometry() {
    sections_.clear();
    auto source = dataSource();
    auto del = delegate();
    if (!source) {
        setContentSize(CGSizeMake(bounds().size.width, 0));
        return;
    }
    const long count = std::max(0L, source->numberOfSectionsInTableView(*this));
    CGFloat y = 0;
    for (long s = 0; s < count; ++s) {
        Section section;
        section.headerTitle = source->titleForHeaderInSection(*this, s);
        section.footerTitle = source->titleForFooterInSection(*this, s);
        const CGFloat plainSpacing = style_ == UITableViewStyle::Grouped ? kGroupedSectionSpacing : 0;
        std::optional<CGFloat> header = del ? del->heightForHeaderInSection(*this, s) : std::nullopt;
        std::optional<CGFloat> footer = del ? del->heightForFooterInSection(*this, s) : std::nullopt;
        // The delegate's height wins, then the title height if there is a title, then the style's
        // spacing. Negative heights become 0, so a section can't overlap the one before it.
        section.headerHeight =
            std::max<CGFloat>(0, header.value_or(section.headerTitle ? kTitleHeight : plainSpacing));
        section.footerHeight =
            std::max<CGFloat>(0, footer.value_or(section.footerTitle ? kTitleHeight : plainSpacing));
        const long rows = std::max(0L, source->numberOfRowsInSection(*this, s));
        for (long r = 0; r < rows; ++r) {
            std::optional<CGFloat> h = del ? del->heightForRowAtIndexPath(*this, {s, r}) : std::nullopt;
            section.rowHeights.push_back(std::max<CGFloat>(0, h.value_or(rowHeight_)));
        }
        section.top = y;
        y += section.headerHeight + section.rowsHeight() + section.footerHeight;
        sections_.push_back(std::move(section));
    }
    setContentSize(CGSizeMake(bounds().size.width, y));
}

CGRect UITableView::rectForRowAtIndexPath(NSIndexPath indexPath) const {
    if (indexPath.section < 0 || indexPath.section >= long(sections_.size())) {
        return CGRectZero;
    }
    const Section& section = sections_[indexPath.section];
    if (indexPath.row < 0 || indexPath.row >= long(section.rowHeights.size())) {
        return CGRectZero;
    }
    CGFloat y = section.top + section.headerHeight;
    for (long r = 0; r < indexPath.row; ++r) {
        y += section.rowHeights[r];
    }
    return CGRectMake(0, y, bounds().size.width, section.rowHeights[indexPath.row]);
}

CGRect UITableView::rectForHeaderInSection(long section) const {
    if (section < 0 || section >= long(sections_.size())) {
        return CGRectZero;
    }
    return CGRectMake(0, sections_[section].top, bounds().size.width, sections_[section].headerHeight);
}

CGRect UITableView::rectForFooterInSection(long section) const {
    if (section < 0 || section >= long(sections_.size())) {
        return CGRectZero;
    }
    const Section& s = sections_[section];
    return CGRectMake(0, s.top + s.headerHeight + s.rowsHeight(), bounds().size.width, s.footerHeight);
}

// Compares y alone, so a point beside the row still matches. The lower edge is excluded: with
// 44-point rows from 0, y = 44 belongs to the second row. Points on headers or footers give
// nullopt.
std::optional<NSIndexPath> UITableView::indexPathForRowAtPoint(CGPoint point) const {
    for (long s = 0; s < long(sections_.size()); ++s) {
        for (long r = 0; r < long(sections_[s].rowHeights.size()); ++r) {
            const CGRect rect = rectForRowAtIndexPath({s, r});
            if (point.y >= CGRectGetMinY(rect) && point.y < CGRectGetMaxY(rect)) {
                return NSIndexPath{s, r};
            }
        }
    }
    return std::nullopt;
}

std::shared_ptr<UITableViewCell> UITableView::cellForRowAtIndexPath(NSIndexPath indexPath) const {
    auto it = visible_.find(indexPath);
    return it == visible_.end() ? nullptr : it->second;
}

std::optional<NSIndexPath> UITableView::indexPathForCell(const UITableViewCell& cell) const {
    for (const auto& [path, shown] : visible_) {
        // Cells are matched by identity, so a queued cell or one of another table has no path.
        if (shown.get() == &cell) {
            return path;
        }
    }
    return std::nullopt;
}

std::vector<std::shared_ptr<UITableViewCell>> UITableView::visibleCells() const {
    std::vector<std::shared_ptr<UITableViewCell>> cells;
    for (const auto& [path, cell] : visible_) {
        cells.push_back(cell);
    }
    return cells;
}

std::vector<NSIndexPath> UITableView::indexPathsForVisibleRows() const {
    std::vector<NSIndexPath> paths;
    for (const auto& [path, cell] : visible_) {
        paths.push_back(path);
    }
    return paths;
}

std::shared_ptr<UIView> UITableView::headerViewForSection(long section) const {
    auto it = headers_.find(section);
    return it == headers_.end() ? nullptr : it->second;
}

void UITableView::enqueue(const std::shared_ptr<UITableViewCell>& cell) {
    cell->removeFromSuperview();
    // A queued cell must not report taps to the table, so its back pointer is cleared.
    cell->setTableView(nullptr);
    reusable_[cell->reuseIdentifier()].push_back(cell);
}

std::shared_ptr<UITableViewCell>
UITableView::dequeueReusableCellWithIdentifier(const std::string& identifier) {
    auto it = reusable_.find(identifier);
    if (it == reusable_.end() || it->second.empty()) {
        return nullptr;
    }
    auto cell = it->second.back();
    it->second.pop_back();
    cell->prepareForReuse();
    return cell;
}

// The old cells are queued before the data source is asked again, which lets it reuse them in the
// same pass. Geometry must be ready before the layout at the end, and loaded_ must be true or that
// layout returns at once.
void UITableView::reloadData() {
    for (auto& [path, cell] : visible_) {
        enqueue(cell);
    }
    visible_.clear();
    // Headers and footers have no reuse queue; they are dropped and made again from the new
    // titles.
    for (auto* views : {&headers_, &footers_}) {
        for (auto& [section, view] : *views) {
            view->removeFromSuperview();
        }
        views->clear();
    }
    computeGeometry();
    loaded_ = true;
    // Drops a selection whose row is gone. If row 4 was selected and the section now has 4 rows, 4
    // <= 4 clears it. A section that no longer exists counts as 0 rows.
    if (selected_ && numberOfRowsInSection(selected_->section) <= selected_->row) {
        selected_.reset();
    }
    layoutVisibleRows();
}

// A view from the delegate comes first, then a label built from the title. With neither the result
// is null and the space stays blank. The caller sets the frame and adds the view.
std::shared_ptr<UIView> UITableView::makeSupplementaryView(long section, bool header) {
    auto del = delegate();
    std::shared_ptr<UIView> view = del ? (header ? del->viewForHeaderInSection(*this, section)
                                                 : del->viewForFooterInSection(*this, section))
                                       : nullptr;
    const auto& title = header ? sections_[section].headerTitle : sections_[section].footerTitle;
    if (!view && title) {
        auto container = UIView::create();
        container->setBackgroundColor(UIColor::clearColor());
        auto label =
            UILabel::create(CGRectMake(UITableViewCell::kMargin, 0, bounds().size.width - 30, kTitleHeight));
        label->setText(*title);
        label->setFont(UIFont::systemFontOfSize(13));
        label->setTextColor(UIColor(0.43, 0.43, 0.45, 1));
        container->addSubview(label);
        view = container;
    }
    return view;
}

// Brings the views in line with the bounds. The layingOut_ flag makes a nested call return at
// once, so a callback that leads back here does not start a second pass over the same maps.
void UITableView::layoutVisibleRows() {
    if (!loaded_ || layingOut_) {
        return;
    }
    layingOut_ = true;
    auto source = dataSource();
    auto del = delegate();
    // The bounds' origin is the scroll offset, so this rectangle shares the content coordinates of
    // the row rects.
    const CGRect visibleRect = bounds();
    auto inView = [&](CGRect rect) {
        // Touching an edge does not count as in view. With visible y from 44 to 132 and 44-point
        // rows, the rows at 44 and 88 are in, those at 0 and 132 are out. Rows of zero height get
        // no cell.
        return rect.size.height > 0 && CGRectGetMaxY(rect) > CGRectGetMinY(visibleRect) &&
               CGRectGetMinY(rect) < CGRectGetMaxY(visibleRect);
    };

    // Rows that left the view go back to the queue first, so the data source can reuse them at once.
    for (auto it = visible_.begin(); it != visible_.end();) {
        if (!inView(rectForRowAtIndexPath(it->first))) {
            enqueue(it->second);
            // erase returns the next entry, which keeps the loop valid while it removes.
            it = visible_.erase(it);
        } else {
            ++it;
        }
    }
    for (long s = 0; s < long(sections_.size()); ++s) {
        for (auto [views, header] : {std::pair{&headers_, true}, std::pair{&footers_, false}}) {
            const CGRect rect = header ? rectForHeaderInSection(s) : rectForFooterInSection(s);
            auto it = views->find(s);
            if (!inView(rect)) {
                if (it != views->end()) {
                    it->second->removeFromSuperview();
                    views->erase(it);
                }
                continue;
            }
            if (it == views->end()) {
                // When no view is made nothing is stored, so the next pass asks again.
                if (auto view = makeSupplementaryView(s, header)) {
                    view->setFrame(rect);
                    addSubview(view);
                    (*views)[s] = view;
                }
            } else {
                it->second->setFrame(rect);
            }
        }
        for (long r = 0; r < long(sections_[s].rowHeights.size()); ++r) {
            const NSIndexPath path{s, r};
            const CGRect rect = rectForRowAtIndexPath(path);
            if (!inView(rect)) {
                continue;
            }
            auto shown = visible_.find(path);
            if (shown != visible_.end()) {
                // A cell already on show just gets its frame; the data source is not asked again
                // until a reload or until the row returns to view.
                shown->second->setFrame(rect);
                continue;
            }
            auto cell = source ? source->cellForRowAtIndexPath(*this, path) : nullptr;
            if (!cell) {
                continue;
            }
            cell->setTableView(this);
            cell->setFrame(rect);
            // Selection comes from the table's record, because a reused cell has had its own
            // cleared.
            cell->setSelected(selected_ == path);
            cell->setSeparator(separatorStyle_ == UITableViewCellSeparatorStyle::SingleLine, separatorColor_);
            if (del) {
                // Runs after the table's own settings and before the cell is added, so the
                // delegate can override selection or separator.
                del->willDisplayCell(*this, *cell, path);
            }
            addSubview(cell);
            cell->layoutIfNeeded();
            visible_[path] = cell;
        }
    }
    layingOut_ = false;
}

void UITableView::layoutSubviews() {
    UIScrollView::layoutSubviews();
    // The first layout with a data source loads the table. reloadData already ends with a row
    // layout, hence the early return.
    if (!loaded_ && dataSource()) {
        reloadData();
        return;
    }
    layoutVisibleRows();
}

void UITableView::setBounds(CGRect bounds) {
    // The old size must be read before the base class replaces it.
    const CGSize oldSize = this->bounds().size;
    UIScrollView::setBounds(bounds);
    // A new width makes the cached rows stale, as the delegate may derive heights from it, so
    // everything is reloaded. A new offset or height needs just the rows that came into view or
    // left it.
    if (loaded_ && oldSize.width != bounds.size.width) {
        reloadData();
    } else {
        layoutVisibleRows();
    }
}

// Passing nullopt clears the selection. A row out of view has no cell to update; its path is
// stored and the cell picks up the state when it is laid out.
void UITableView::selectRowAtIndexPath(std::optional<NSIndexPath> indexPath, bool animated) {
    if (selected_) {
        if (auto cell = cellForRowAtIndexPath(*selected_)) {
            cell->setSelected(false, animated);
        }
    }
    selected_ = indexPath;
    if (selected_) {
        if (auto cell = cellForRowAtIndexPath(*selected_)) {
            cell->setSelected(true, animated);
        }
    }
}

void UITableView::deselectRowAtIndexPath(NSIndexPath indexPath, bool animated) {
    // Any path other than the selected one is ignored, so a late call can't clear a newer
    // selection.
    if (selected_ != indexPath) {
        return;
    }
    if (auto cell = cellForRowAtIndexPath(indexPath)) {
        cell->setSelected(false, animated);
    }
    selected_.reset();
}

void UITableView::cellWasTapped(UITableViewCell& cell) {
    auto path = indexPathForCell(cell);
    if (!path) {
        return;
    }
    // Delegate callbacks may release the last outside reference to the table, so it holds itself
    // until the method ends.
    auto keepAlive = shared_from_this();
    // Moving from row 1 to row 3 reports the deselection of 1, then the selection of 3. Tapping
    // the selected row again skips this block but still reports a selection.
    if (selected_ && selected_ != path) {
        // Copied first, because the next call empties selected_.
        const NSIndexPath previous = *selected_;
        selectRowAtIndexPath(std::nullopt, false);
        if (auto del = delegate()) {
            del->didDeselectRowAtIndexPath(*this, previous);
        }
    }
    selectRowAtIndexPath(path, false);
    if (auto del = delegate()) {
        del->didSelectRowAtIndexPath(*this, *path);
    }
}
