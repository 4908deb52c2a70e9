#pragma once
// The cell of the table settings screen: icon, title and the item's accessory (arrow, switch or a right
// label), a separator line along its bottom, no selection colour.

#include "appshell/TKSettingItem.h"
#include "platform/ui/UITableViewCell.h"

#include <memory>

class UILabel;
class UISwitch;

class TKSettingTableViewCell : public UITableViewCell {
public:
    static std::shared_ptr<TKSettingTableViewCell> create(UITableViewCellStyle style,
                                                          const std::string& reuseIdentifier);
    void initWithStyle(UITableViewCellStyle style, const std::string& reuseIdentifier) override;

    const std::shared_ptr<TKSettingItem>& item() const { return item_; }
    // Fills the cell from the item.
    void setItem(std::shared_ptr<TKSettingItem> item);
    const std::shared_ptr<UIView>& underLineView() const { return underLineView_; }
    const std::shared_ptr<UISwitch>& switchView();
    const std::shared_ptr<UILabel>& rightLabel();

    void layoutSubviews() override;

private:
    std::shared_ptr<TKSettingItem> item_;
    std::shared_ptr<UIView> underLineView_;
    std::shared_ptr<UISwitch> switchView_;
    std::shared_ptr<UILabel> rightLabel_;
};
