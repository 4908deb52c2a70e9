#pragma once
// The text screen: the user types one line on a plate in the middle of the screen, picks a font from a
// paged grid of samples, a colour from a picker and a background for the plate from a paged grid of
// previews, and presses Done. Done renders the plate and its text into a transparent picture and hands it
// to the delegate as a text sticker (a TavikStickerView of type 1); the back button, or Done without
// text, reports a cancel. The screen never dismisses itself. Laid out from the "text-" records.
//
//     auto screen = std::make_shared<TextViewController>();
//     screen->setDelegate(self);
//     TavikAD::pushViewController(screen, true);
//
// Main thread only.

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "appshell/TavikViewController.h"
#include "editing/PageScrollViewDelegate.h"
#include "editing/TextViewController/TextViewControllerDelegate.h"
#include "platform/core/NotificationCenter.h"
#include "platform/graphics/UIFont.h"
#include "platform/ui/UITextField.h"

class PageScrollView;
class UIButton;
class UIImage;
class UIImageView;
class UIInfo;
class UILabel;
class VTCColorPickerView;

class TextViewController : public TavikViewController,
                           public TavikViewControllerDelegate,
                           public UITextFieldDelegate,
                           public PageScrollViewDelegate {
public:
    static constexpr long kMaxTextStyleNum = 100;
    static constexpr long kTextBgNum = 40;
    static constexpr double kMinTextSize = 24;
    static constexpr double kPlateRatio = 2.021276595744681;

    // The fonts offered: the built-in names, then the app's own fonts; made once.
    static std::vector<std::string>& fontNames();

    TextViewController();
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    std::shared_ptr<TextViewControllerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<TextViewControllerDelegate>& delegate) { delegate_ = delegate; }
    bool disableUserFonts() const { return disableUserFonts_; }
    void setDisableUserFonts(bool disable) { disableUserFonts_ = disable; }
    // Formats of the full background and preview image names, with one number; "textbg_%d" and
    // "textbg_%d_preview" when unset.
    const std::string& textBGFileNameFormat();
    void setTextBGFileNameFormat(std::string format) { textBGFileNameFormat_ = std::move(format); }
    const std::string& textBGIconFileNameFormat();
    void setTextBGIconFileNameFormat(std::string format) { textBGIconFileNameFormat_ = std::move(format); }
    void setBackgroundInfo(std::shared_ptr<UIInfo> info) { backgroundInfo_ = std::move(info); }
    // Page-dot colours of the font panel, used when both are set.
    void setPageIndicatorColor(std::optional<UIColor> color) { pageIndicatorColor_ = std::move(color); }
    void setCurrentPageColor(std::optional<UIColor> color) { currentPageColor_ = std::move(color); }
    void setTextStyleColor(std::optional<UIColor> color) { textStyleColor_ = std::move(color); }
    void setTextInitialColor(std::optional<UIColor> color) { textInitialColor_ = std::move(color); }
    // The text's size is the larger of this and 24.
    double textInitialSize() const { return textInitialSize_; }
    void setTextInitialSize(double size) { textInitialSize_ = size; }

    void onBack() override;
    void onDone();
    // The bottom bar's tabs: 0 keyboard, 1 font style, 2 colour, 3 background.
    void onClickKeyBoardButton();
    void onClickTextStyleButton();
    void onClickTextColorButton();
    void onClickTextBgButton();
    // One page of the font or the background grid, as the panels build them.
    std::shared_ptr<UIView> drawPanelTextStyleScreenContent(long page);
    std::shared_ptr<UIView> drawPanelTextBgScreenContent(long page);
    void tapTextStyleLabel(long index);
    void tapTextBgImageView(long index);
    // A resizable copy with caps of 30 % of each side, its centre tiled.
    static std::shared_ptr<UIImage> tileImage(const std::shared_ptr<UIImage>& image);
    void closeAllOtherSetting(unsigned long which);
    CGRect getTextFieldRect() const;
    void keyboardDidShow(const Notification& notification);
    void textLengthChange();

    bool textField(UITextField& textField, NSRange range, const std::string& replacementString) override;
    bool textFieldShouldReturn(UITextField& textField) override;

    // What the tests look at.
    const std::shared_ptr<UITextField>& textField() const { return textField_; }
    const std::shared_ptr<UIImageView>& plate() const { return textFieldBgImageView_; }
    double minPlateWidth() const { return minTextFieldBgImageViewWidth_; }
    const std::shared_ptr<UIImageView>& bottomBar() const { return bottomBgImageView_; }
    const std::shared_ptr<UIImageView>& textStylePanel() const { return textDisplayStyleImageView_; }
    const std::shared_ptr<UIImageView>& textColorPanel() const { return textDisplayColorImageView_; }
    const std::shared_ptr<UIImageView>& textBgPanel() const { return textDisplayBgImageView_; }
    const std::shared_ptr<PageScrollView>& textStylePages() const { return panelTextStylePageScrollView_; }
    const std::shared_ptr<PageScrollView>& textBgPages() const { return panelTextBgPageScrollView_; }
    const std::shared_ptr<VTCColorPickerView>& colorPicker() const { return colorPicker_; }
    const std::shared_ptr<UILabel>& textStyleLabel(long index) const {
        return textStyleSmallLabel_.at(index);
    }
    const std::shared_ptr<UIImageView>& textBgCell(long index) const {
        return textBgSmallImageView_.at(index);
    }
    const std::shared_ptr<UIButton>& keyboardButton() const { return textKeyBoardButton_; }
    const std::shared_ptr<UIButton>& textStyleButton() const { return textStyleButton_; }
    const std::shared_ptr<UIButton>& textColorButton() const { return textColorButton_; }
    const std::shared_ptr<UIButton>& textBorderButton() const { return textBorderButton_; }
    long textStyleNum() const { return textStyleNum_; }
    long textStyleNumPerPage() const { return textStyleNumPerPage_; }
    long textStyleTotalPageNum() const { return textStyleTotalPageNum_; }
    long textBgTotalPageNum() const { return textBgTotalPageNum_; }

private:
    void decodeImage();
    void drawBackGroundView();
    void drawHeadView();
    void drawPinBoard();
    void drawBottomView();
    // Resigns the keyboard, puts the bar and the field back, and selects the panel's tab; false when the
    // panel already exists (it is shown again).
    bool openPanel(unsigned long which);
    std::shared_ptr<UIImageView> makePanel();
    std::shared_ptr<UIView> gridPage(const std::shared_ptr<PageScrollView>& container, long page) const;
    void clearAllTextStyleSelectedState();
    const UIFont& sampleFont(long index);
    std::shared_ptr<UIImage> cellPattern(CGSize size);
    double textSize() const;
    void centrePlate();
    std::shared_ptr<TextViewController> self();

    std::weak_ptr<TextViewControllerDelegate> delegate_;
    bool disableUserFonts_ = false;
    std::string textBGFileNameFormat_, textBGIconFileNameFormat_;
    std::shared_ptr<UIInfo> backgroundInfo_;
    std::optional<UIColor> pageIndicatorColor_, currentPageColor_, textStyleColor_, textInitialColor_;
    double textInitialSize_ = 0;

    std::shared_ptr<UIInfo> bgInfo_, headInfo_, cancelInfo_, doneInfo_, contentBgInfo_;
    std::array<std::shared_ptr<UIInfo>, 4> tabInfo_, selectedTabInfo_;
    std::shared_ptr<UIInfo> bottomBgInfo_, textIconInfo_, selectedTextIconInfo_, borderIconInfo_;

    std::shared_ptr<UITextField> textField_, sizeTextField_;
    std::shared_ptr<UIImageView> textFieldBgImageView_;
    double minTextFieldBgImageViewWidth_ = 0;
    std::shared_ptr<UIImageView> bottomBgImageView_;
    std::shared_ptr<UIButton> textKeyBoardButton_, textStyleButton_, textColorButton_, textBorderButton_;
    std::shared_ptr<UIImageView> textDisplayStyleImageView_, textDisplayColorImageView_,
        textDisplayBgImageView_;
    std::shared_ptr<PageScrollView> panelTextStylePageScrollView_, panelTextBgPageScrollView_;
    std::vector<std::shared_ptr<UIView>> panelTextStylePageViewArray_, panelTextBgPageViewArray_;
    std::shared_ptr<VTCColorPickerView> colorPicker_;
    std::array<std::shared_ptr<UILabel>, kMaxTextStyleNum> textStyleSmallLabel_;
    std::array<std::shared_ptr<UIImageView>, kTextBgNum> textBgSmallImageView_;
    long textStyleNum_ = 0, textStyleNumPerPage_ = 0, textStyleNumEveryLinePerPage_ = 0,
         textStyleTotalPageNum_ = 0, textBgNumPerPage_ = 8, textBgNumEveryLinePerPage_ = 4,
         textBgTotalPageNum_ = 0;
    ObserverToken keyboardObserver_;
    std::vector<std::optional<UIFont>> sampleFonts_; // at size 20, by style number
    std::shared_ptr<UIImage> cellPattern_;
};
