#pragma once
// One row of a table: a content view holding an image view and a title label, an accessory on the right
// (a drawn indicator or a view of the caller's), a selection state and a reuse identifier. The table
// hands cells back for reuse through its queue; prepareForReuse then clears the per-row state.

#include <memory>
#include <string>

#include "platform/ui/UIView.h"

class UIImageView;
class UILabel;
class UITableView;

enum class UITableViewCellStyle { Default, Value1, Value2, Subtitle };
enum class UITableViewCellAccessoryType { None, DisclosureIndicator, DetailDisclosureButton, Checkmark };
enum class UITableViewCellSelectionStyle { None, Blue, Gray, Default };

class UITableViewCell : public UIView {
public:
    static constexpr CGFloat kMargin = 15;
    static constexpr CGSize kDisclosureSize{8, 13};

    static std::shared_ptr<UITableViewCell> create(UITableViewCellStyle style,
                                                   const std::string& reuseIdentifier);
    // Two-phase set-up: builds the content view, image view and title label.
    virtual void initWithStyle(UITableViewCellStyle style, const std::string& reuseIdentifier);

    UITableViewCellStyle style() const { return style_; }
    const std::string& reuseIdentifier() const { return reuseIdentifier_; }
    const std::shared_ptr<UIView>& contentView() const { return contentView_; }
    const std::shared_ptr<UIImageView>& imageView() const { return imageView_; }
    const std::shared_ptr<UILabel>& textLabel() const { return textLabel_; }

    UITableViewCellAccessoryType accessoryType() const { return accessoryType_; }
    void setAccessoryType(UITableViewCellAccessoryType type);
    // Shown instead of the accessory type when set.
    const std::shared_ptr<UIView>& accessoryView() const { return accessoryView_; }
    void setAccessoryView(std::shared_ptr<UIView> view);
    UITableViewCellSelectionStyle selectionStyle() const { return selectionStyle_; }
    void setSelectionStyle(UITableViewCellSelectionStyle style) { selectionStyle_ = style; }
    bool isSelected() const { return selected_; }
    virtual void setSelected(bool selected, bool animated = false);
    bool isHighlighted() const { return highlighted_; }
    virtual void setHighlighted(bool highlighted, bool animated = false);
    // A hair line along the bottom edge, drawn by the cell when its table asks for separators.
    void setSeparator(bool shown, UIColor color);

    // Called by the table's queue before the cell is handed out again.
    virtual void prepareForReuse();

    void layoutSubviews() override;
    void drawRect(CGRect rect) override;
    void touchesBegan(const UITouchSet& touches, UIEvent* event) override;
    void touchesEnded(const UITouchSet& touches, UIEvent* event) override;
    void touchesCancelled(const UITouchSet& touches, UIEvent* event) override;

    // The table the cell is shown in (set by the table).
    void setTableView(UITableView* table) { table_ = table; }

private:
    UITableViewCellStyle style_ = UITableViewCellStyle::Default;
    std::string reuseIdentifier_;
    std::shared_ptr<UIView> contentView_;
    std::shared_ptr<UIImageView> imageView_;
    std::shared_ptr<UILabel> textLabel_;
    UITableViewCellAccessoryType accessoryType_ = UITableViewCellAccessoryType::None;
    std::shared_ptr<UIView> accessoryView_;
    UITableViewCellSelectionStyle selectionStyle_ = UITableViewCellSelectionStyle::Default;
    bool selected_ = false;
    bool highlighted_ = false;
    bool separatorShown_ = false;
    UIColor separatorColor_;
    UITableView* table_ = nullptr;
};
