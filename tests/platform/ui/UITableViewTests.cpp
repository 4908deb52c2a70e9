/*
 * Checks a grouped table view against a small model that serves as both data source and delegate.
 * The table asks the model for counts, heights and cells, and the model records what was built and
 * which rows were reported as selected or deselected. Tests reshape the table by changing the
 * model and calling reloadData(), then compare frames, visible cells and selection. The table
 * fills the window from its origin, so until it is scrolled a window point is also a table point.
 */
#include "UITestSupport.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UISwitch.h"
#include "platform/ui/UITableView.h"

#include <map>

namespace {

// Rows per section; every cell names its row in its title, built or reused.
class Model : public UITableViewDataSource, public UITableViewDelegate {
public:
    // One entry per section, so the size is also the section count. {3, 2} means three rows in
    // section 0 and two in section 1.
    std::vector<long> rows{3, 2};
    // Holds just the sections whose header height differs from the table's own. A section missing
    // here answers nullopt, which leaves the default of 28 in place.
    std::map<long, CGFloat> headerHeights;
    // Counts cells built because the reuse queue had none to give. Comparing it before and after a
    // scroll shows how many cells were reused.
    int created = 0;
    int asked = 0;
    std::vector<NSIndexPath> selected;
    std::vector<NSIndexPath> deselected;

    long numberOfSectionsInTableView(UITableView&) override { return long(rows.size()); }
    // Indexes without a range check, so section must be below rows.size().
    long numberOfRowsInSection(UITableView&, long section) override { return rows[section]; }
    std::shared_ptr<UITableViewCell> cellForRowAtIndexPath(UITableView& table, NSIndexPath path) override {
        ++asked;
        auto cell = table.dequeueReusableCellWithIdentifier("row");
        if (!cell) {
            ++created;
            // The identifier must match the one asked for above, or the cell would never be found
            // again for reuse.
            cell = UITableViewCell::create(UITableViewCellStyle::Default, "row");
        }
        cell->textLabel()->setText(std::to_string(path.section) + "." + std::to_string(path.row));
        // Row 0 of each section carries a switch, the others an arrow.
        if (path.row == 0) {
            // A reused cell keeps the accessory of its former row, so both branches set both
            // properties. Leaving one out would let an old switch or arrow show through.
            cell->setAccessoryType(UITableViewCellAccessoryType::None);
            cell->setAccessoryView(UISwitch::create());
        } else {
            cell->setAccessoryView(nullptr);
            cell->setAccessoryType(UITableViewCellAccessoryType::DisclosureIndicator);
        }
        return cell;
    }
    std::optional<std::string> titleForHeaderInSection(UITableView&, long section) override {
        return "Section " + std::to_string(section);
    }
    std::optional<CGFloat> heightForHeaderInSection(UITableView&, long section) override {
        auto it = headerHeights.find(section);
        if (it == headerHeights.end()) return std::nullopt;
        return it->second;
    }
    // Zero footers keep the sums simple: section 0 takes 28 + 3 * 44 = 160 points, and section 1
    // begins right there.
    std::optional<CGFloat> heightForFooterInSection(UITableView&, long) override { return 0; }
    void didSelectRowAtIndexPath(UITableView&, NSIndexPath path) override { selected.push_back(path); }
    void didDeselectRowAtIndexPath(UITableView&, NSIndexPath path) override { deselected.push_back(path); }
};

// Gives "-" for a null cell, so a row out of view fails the comparison with readable text instead
// of crashing the test.
std::string title(const std::shared_ptr<UITableViewCell>& cell) {
    return cell ? cell->textLabel()->text() : "-";
}

} // namespace

class TableViewTest : public UITest {
protected:
    void SetUp() override {
        UITest::SetUp();
        window = makeWindow();
        table = UITableView::create({{0, 0}, {320, 480}}, UITableViewStyle::Grouped);
        model = std::make_shared<Model>();
        table->setDataSource(model);
        table->setDelegate(model);
        window->addSubview(table);
        window->layoutIfNeeded();
    }
    std::shared_ptr<UIWindow> window;
    std::shared_ptr<UITableView> table;
    std::shared_ptr<Model> model;
};

TEST_F(TableViewTest, SectionsStackHeadersAndRows) {
    ASSERT_EQ(table->numberOfSections(), 2);
    EXPECT_EQ(table->numberOfRowsInSection(0), 3);
    // A section past the end answers 0 rows instead of failing.
    EXPECT_EQ(table->numberOfRowsInSection(5), 0);
    // Titled headers are 28 high, rows 44, footers 0 by the delegate.
    EXPECT_EQ(table->rectForHeaderInSection(0), CGRectMake(0, 0, 320, 28));
    EXPECT_EQ(table->rectForRowAtIndexPath({0, 2}), CGRectMake(0, 28 + 88, 320, 44));
    EXPECT_EQ(table->rectForHeaderInSection(1), CGRectMake(0, 160, 320, 28));
    // 160 for section 0, 28 for the header of section 1 and 44 for its first row give 232. One
    // more row ends the content at 276.
    EXPECT_EQ(table->rectForRowAtIndexPath({1, 1}), CGRectMake(0, 232, 320, 44));
    EXPECT_EQ(table->rectForRowAtIndexPath({1, 2}), CGRectZero);
    EXPECT_EQ(table->contentSize().height, 276);
    // Row 0 of section 1 spans 188 to 232, so y = 200 hits it. In the next check y = 10 lies in
    // the first header, where there is no row.
    EXPECT_EQ(table->indexPathForRowAtPoint({10, 200}), (NSIndexPath{1, 0}));
    EXPECT_EQ(table->indexPathForRowAtPoint({10, 10}), std::nullopt);
    EXPECT_EQ(title(table->cellForRowAtIndexPath({1, 1})), "1.1");
    auto header = table->headerViewForSection(1);
    ASSERT_NE(header, nullptr);
    ASSERT_EQ(header->subviews().size(), 1u);
    EXPECT_EQ(std::static_pointer_cast<UILabel>(header->subviews()[0])->text(), "Section 1");

    // The new header height and row height are read together by the reload: row 1 then starts at
    // 50 + 60 = 110.
    model->headerHeights[0] = 50;
    table->setRowHeight(60);
    table->reloadData();
    EXPECT_EQ(table->rectForRowAtIndexPath({0, 1}), CGRectMake(0, 110, 320, 60));
}

TEST_F(TableViewTest, OnlyRowsInViewExistAndLeavingCellsAreReused) {
    model->rows = {40};
    table->reloadData();
    // 28 + 10 rows fill 468 points; row 10 starts at 468 and shows too.
    EXPECT_EQ(table->visibleCells().size(), 11u);
    const int createdAtFirst = model->created;
    EXPECT_EQ(createdAtFirst, 11);
    // The view now spans 880 to 1360. Row 19 runs from 864 to 908 and row 30 starts at 1348, so
    // rows 19 to 30 show: twelve, one more than at the top.
    table->setContentOffset({0, 44 * 20});
    EXPECT_EQ(title(table->cellForRowAtIndexPath({0, 20})), "0.20");
    EXPECT_EQ(table->cellForRowAtIndexPath({0, 0}), nullptr);
    // Scrolled far: no more cells exist than the view ever showed at once.
    EXPECT_EQ(table->visibleCells().size(), 12u);
    EXPECT_EQ(model->created, createdAtFirst + 1);
    table->setContentOffset({0, 0});
    // The top needs eleven cells and twelve exist, so going back builds none. Row 0 is filled
    // again by the model, as its title shows.
    EXPECT_EQ(model->created, createdAtFirst + 1);
    EXPECT_EQ(title(table->cellForRowAtIndexPath({0, 0})), "0.0");
}

TEST_F(TableViewTest, AReusedCellShowsOnlyItsNewAccessory) {
    model->rows = {1, 1};
    table->reloadData();
    auto switchCell = table->cellForRowAtIndexPath({0, 0});
    ASSERT_NE(switchCell->accessoryView(), nullptr);
    // Both existing cells carried a switch. The new shape needs two cells again, one of them for
    // an arrow row, so a cell that held a switch can end up there.
    model->rows = {0, 2};
    table->reloadData();
    auto arrowCell = table->cellForRowAtIndexPath({1, 1});
    ASSERT_NE(arrowCell, nullptr);
    EXPECT_EQ(arrowCell->accessoryView(), nullptr);
    EXPECT_EQ(arrowCell->accessoryType(), UITableViewCellAccessoryType::DisclosureIndicator);
    // Looks at the subviews as well, since a switch could be forgotten by the property and still
    // be drawn in the cell.
    for (const auto& sub : arrowCell->subviews())
        EXPECT_EQ(dynamic_cast<UISwitch*>(sub.get()), nullptr);
}

TEST_F(TableViewTest, TapSelectsTheRowAndTellsTheDelegate) {
    // Presses and lifts finger 0 at the same window point with one frame of time between, so the
    // touch does not move.
    auto tap = [&](CGPoint p) {
        touch(*window, 0, UITouchPhase::Began, p);
        RunLoop::main().runFor(1.0 / 60);
        touch(*window, 0, UITouchPhase::Ended, p);
    };
    // y = 92 falls in row 1 of section 0, which spans 72 to 116.
    tap({100, 28 + 44 + 20});
    ASSERT_EQ(model->selected.size(), 1u);
    EXPECT_EQ(model->selected[0], (NSIndexPath{0, 1}));
    EXPECT_EQ(table->indexPathForSelectedRow(), (NSIndexPath{0, 1}));
    EXPECT_TRUE(table->cellForRowAtIndexPath({0, 1})->isSelected());

    // y = 252 falls in row 1 of section 1, which spans 232 to 276. Selecting it must first release
    // the row chosen before, and the delegate hears of both.
    tap({100, 160 + 28 + 44 + 20});
    EXPECT_EQ(model->deselected, (std::vector<NSIndexPath>{NSIndexPath{0, 1}}));
    EXPECT_EQ(model->selected.back(), (NSIndexPath{1, 1}));
    EXPECT_FALSE(table->cellForRowAtIndexPath({0, 1})->isSelected());

    // The switch of row 0 takes its own tap; the row is not selected.
    auto toggle = std::static_pointer_cast<UISwitch>(table->cellForRowAtIndexPath({0, 0})->accessoryView());
    // A null target view converts to window coordinates, which is what tap() expects.
    const CGPoint centre = toggle->convertPointToView(
        {toggle->bounds().size.width / 2, toggle->bounds().size.height / 2}, nullptr);
    tap(centre);
    EXPECT_TRUE(toggle->isOn());
    EXPECT_EQ(model->selected.size(), 2u);
    // Code selection does not tell the delegate.
    table->selectRowAtIndexPath(NSIndexPath{0, 2}, false);
    EXPECT_EQ(model->selected.size(), 2u);
    table->deselectRowAtIndexPath({0, 2}, false);
    EXPECT_EQ(table->indexPathForSelectedRow(), std::nullopt);
}

TEST_F(TableViewTest, CellLayoutPutsTheIconTitleAndAccessoryInARow) {
    auto cell = UITableViewCell::create(UITableViewCellStyle::Default, "x");
    cell->setFrame(CGRectMake(0, 0, 320, 44));
    auto accessory = UIView::create(CGRectMake(0, 0, 70, 40));
    cell->setAccessoryView(accessory);
    cell->layoutIfNeeded();
    // The accessory keeps its own size, ends 15 points before the right edge (x = 235) and is
    // centred in height: (44 - 40) / 2 = 2.
    EXPECT_EQ(accessory->frame(), CGRectMake(320 - 15 - 70, 2, 70, 40));
    EXPECT_EQ(cell->textLabel()->frame().origin.x, 15);
}
