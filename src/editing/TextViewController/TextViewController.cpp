/*
 * Runs a screen where one line of text is typed on a plate, styled and handed over as a sticker
 * picture. Loading reads the layout records first, then builds the head, the field with its plate
 * and the bottom bar, whose tabs build their panels the first time they are opened. The bar's
 * position drives the layout: the keyboard or a panel moves the bar, getTextFieldRect derives the
 * field from it, and centrePlate makes the plate follow. Taps in the panels change the field's
 * font, its colour or the plate's picture directly, so Done just renders those two views together.
 * Styles and backgrounds are known by their index, which links names, cells and tap handlers.
 */
#include "editing/TextViewController/TextViewController.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "ads/TavikAD.h"
#include "appshell/Lauvio.h"
#include "editing/ColorPicker/VTCColorPickerView.h"
#include "editing/PageScrollView.h"
#include "editing/StickerView/TavikStickerView.h"
#include "foundation/CommonUtility.h"
#include "foundation/GeometryMath.h"
#include "foundation/UIButton+Tavik.h"
#include "foundation/UIDeviceHardware.h"
#include "foundation/UIFont+Tavik.h"
#include "foundation/UIImage+Tavik.h"
#include "foundation/UIImageView+Tavik.h"
#include "foundation/UIInfo.h"
#include "foundation/UIView+Screenshot.h"
#include "foundation/UIView+Tavik.h"
#include "platform/core/Log.h"
#include "platform/core/Weakly.h"
#include "platform/graphics/UIImage.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIImageResize.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UIKeyboard.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UIPageControl.h"
#include "platform/ui/UIScreen.h"
#include "platform/ui/UITapGestureRecognizer.h"

namespace {

// Page views are tagged from here up, clear of the cells inside them, which carry their own index
// as tag: styles stay below 100 and backgrounds below 40.
constexpr int kTextPageTagBase = 2000;
// Backgrounds whose pictures are meant to be stretched over the plate rather than tiled.
constexpr long kStretchedBackgrounds[] = {32, 35, 39};

// A number put into a name format with one integer ("textbg_%d"); a format without "%d" is used as it is.
std::string formatWithNumber(const std::string& format, long n) {
    // With "textbg_%d_preview" and 7, the marker is found at position 7, so the result is
    // "textbg_" + "7" + "_preview". A second "%d" would stay in the name as plain text.
    const auto at = format.find("%d");
    if (at == std::string::npos) return format;
    return format.substr(0, at) + std::to_string(n) + format.substr(at + 2);
}

CGPoint rectCentre(CGRect r) {
    return CGPointMake(CGRectGetMidX(r), CGRectGetMidY(r));
}

} // namespace

std::vector<std::string>& TextViewController::fontNames() {
    // The static is filled by the first call and shared by later ones. User fonts go behind the
    // system fonts, which lets viewDidLoad leave them out just by lowering the count, without
    // changing the index of a system font.
    static std::vector<std::string> names = [] {
        std::vector<std::string> list = UIFontTavik::systemFonts();
        if (UIFontTavik::loadUserFonts() != 0) {
            const auto user = UIFontTavik::userFonts();
            list.insert(list.end(), user.begin(), user.end());
        }
        return list;
    }();
    return names;
}

TextViewController::TextViewController() {
    long n = long(fontNames().size());
    // The sample labels live in an array of kMaxTextStyleNum slots indexed by style number, so the
    // count must not pass that size.
    if (n > kMaxTextStyleNum) {
        TLOG_ERROR("TextStyleNum exceeds: {}", kMaxTextStyleNum);
        n = kMaxTextStyleNum;
    }
    const bool pad = UIDeviceHardware::isPad();
    // A page is two rows in both cases: 2 x 3 samples on a pad, 2 x 2 elsewhere. The per-page and
    // per-row numbers have to change together, because the panel's height is computed for two
    // rows.
    textStyleNumPerPage_ = pad ? 6 : 4;
    textStyleNumEveryLinePerPage_ = pad ? 3 : 2;
    textStyleTotalPageNum_ = CommonUtility::pageNum(n, textStyleNumPerPage_);
    textBgTotalPageNum_ = CommonUtility::pageNum(kTextBgNum, textBgNumPerPage_);
    // A measuring field that is never added to a view; the length check puts proposed text in it,
    // so the visible field stays untouched until the edit is accepted.
    sizeTextField_ = UITextField::create();
}

std::shared_ptr<TextViewController> TextViewController::self() {
    return std::dynamic_pointer_cast<TextViewController>(selfPtr());
}

const std::string& TextViewController::textBGFileNameFormat() {
    if (textBGFileNameFormat_.empty()) textBGFileNameFormat_ = "textbg_%d";
    return textBGFileNameFormat_;
}

const std::string& TextViewController::textBGIconFileNameFormat() {
    if (textBGIconFileNameFormat_.empty()) textBGIconFileNameFormat_ = "textbg_%d_preview";
    return textBGIconFileNameFormat_;
}

double TextViewController::textSize() const {
    // An unset size is 0 and gives 24; 18 also gives 24, while 30 stays 30.
    return std::max(textInitialSize_, kMinTextSize);
}

// ---- Building the screen

void TextViewController::viewDidLoad() {
    TavikViewController::viewDidLoad();
    // The records come first, since the banner height and the draw calls below read them.
    decodeImage();
    long count = long(fontNames().size());
    // User fonts stand at the end of the list, so subtracting their number hides exactly those: 60
    // system and 10 user fonts leave styles 0 to 59. The setting is read here, so changing it
    // after the view has loaded has no effect on the number offered.
    if (disableUserFonts_) count -= long(UIFontTavik::userFonts().size());
    textStyleNum_ = std::clamp(count, 0L, kMaxTextStyleNum);
    setSubVCDelegate(self());
    setDisplayBannerAD(true);
    setBannerADUpperCorner(true);
    setBannerADCornerHeight(static_cast<long long>(headInfo_->imageRect().size.height));
    drawBackGroundView();
    drawHeadView();
    // The pin board is drawn while there is still no bottom bar, and getTextFieldRect has a case
    // for that. The bar is drawn after it and so lies above the field and the plate.
    drawPinBoard();
    drawBottomView();
}

void TextViewController::decodeImage() {
    // A background record set by the owner before loading takes the place of the standard one.
    bgInfo_ = backgroundInfo_ ? backgroundInfo_ : UIInfo::infoWithImageNamePrefix("text-bg");
    headInfo_ = UIInfo::infoWithImageNamePrefix("text-head-title-image");
    cancelInfo_ = UIInfo::infoWithImageNamePrefix("text-head-cancel-button");
    doneInfo_ = UIInfo::infoWithImageNamePrefix("text-head-done-button");
    contentBgInfo_ = UIInfo::infoWithImageNamePrefix("text-content-bg-image");
    // This order is the tab order: drawBottomView takes its buttons from these records by index, 0
    // for the keyboard to 3 for the border.
    const char* tabs[] = {"keyboard", "text", "color", "border"};
    for (std::size_t i = 0; i < 4; ++i) {
        tabInfo_[i] = UIInfo::infoWithImageNamePrefix(fmt::format("text-content-{}-button", tabs[i]));
        selectedTabInfo_[i] =
            UIInfo::infoWithImageNamePrefix(fmt::format("text-content-selected-{}-button", tabs[i]));
        CommonUtility::scaleUIInfoHeight(tabInfo_[i], 3);
        CommonUtility::scaleUIInfoHeight(selectedTabInfo_[i], 3);
    }
    bottomBgInfo_ = UIInfo::infoWithImageNamePrefix("text-bottom-bg-image");
    textIconInfo_ = UIInfo::infoWithImageNamePrefix("text-bottom-text-picture-icon");
    selectedTextIconInfo_ = UIInfo::infoWithImageNamePrefix("text-bottom-selected-text-picture-icon");
    borderIconInfo_ = UIInfo::infoWithImageNamePrefix("text-bottom-border-picture-icon");
    for (const auto& info : {textIconInfo_, selectedTextIconInfo_, borderIconInfo_})
        CommonUtility::scaleUIInfoHeight(info, 3);
}

void TextViewController::drawBackGroundView() {
    UIImageViewTavik::imageViewWithBGImagePrefix(bgInfo_, view());
}

void TextViewController::drawHeadView() {
    auto head = UIImageViewTavik::imageViewWithBGImagePrefix(headInfo_, view());
    // The cancel button is also handed to the base class as its back button, and its tap goes
    // through onBack, the same path Done takes when there is no text.
    setBackButton(UIButtonTavik::buttonWithBGImagePrefix(
        cancelInfo_, head, this,
        weakly(self(), [](TextViewController& s, UIControl&, UIEvent*) { s.onBack(); })));
    UIButtonTavik::buttonWithBGImagePrefix(
        doneInfo_, head, this,
        weakly(self(), [](TextViewController& s, UIControl&, UIEvent*) { s.onDone(); }));
}

void TextViewController::drawPinBoard() {
    textField_ = UITextField::create(getTextFieldRect());
    textField_->setDelegate(self());
    // The font starts as the system font at textSize(); choosing a style later keeps that size and
    // changes just the face.
    textField_->setFont(UIFont::systemFontOfSize(textSize()));
    textField_->setReturnKeyType(UIReturnKeyType::Next);
    textField_->setKeyboardType(UIKeyboardType::ASCIICapable);
    textField_->setBackgroundColor(UIColor::clearColor());
    textField_->setTextAlignment(NSTextAlignment::Center);
    textField_->setTextColor(textInitialColor_.value_or(UIColor::whiteColor()));
    textField_->setAdjustsFontSizeToFitWidth(true);
    // Every edit resizes the plate.
    textField_->addTarget(
        this, weakly(self(), [](TextViewController& s, UIControl&, UIEvent*) { s.textLengthChange(); }),
        UIControlEventEditingChanged);
    view()->addSubview(textField_);
    textField_->becomeFirstResponder();

    // The field is 40 high, so the plate starts 64 high and about 129.4 wide (64 x 2.0213). That
    // starting width is kept as the minimum: textLengthChange leaves the plate alone for text
    // narrower than it.
    const float plateHeight = float(textField_->frame().size.height * 1.6);
    const float plateWidth = float(plateHeight * kPlateRatio);
    minTextFieldBgImageViewWidth_ = plateWidth;
    textFieldBgImageView_ = UIImageView::create(CGRectMake(0, 0, plateWidth, plateHeight));
    textFieldBgImageView_->setBackgroundColor(UIColor::clearColor());
    centrePlate();
    // The plate has to lie under the field, or its picture would cover the text.
    view()->insertSubviewBelow(textFieldBgImageView_, textField_);
}

void TextViewController::drawBottomView() {
    bottomBgImageView_ = UIImageViewTavik::imageViewWithBGImagePrefix(contentBgInfo_, view());
    bottomBgImageView_->setUserInteractionEnabled(true);
    // One index picks the normal and the selected record of a tab, and the member pointer names
    // its handler, so the four calls below must keep the order used in decodeImage.
    auto make = [&](std::size_t i, void (TextViewController::*action)()) {
        return UIButtonTavik::buttonWithNormalInfo(
            tabInfo_[i], selectedTabInfo_[i], bottomBgImageView_, this,
            weakly(self(), [action](TextViewController& s, UIControl&, UIEvent*) { (s.*action)(); }), true);
    };
    textKeyBoardButton_ = make(0, &TextViewController::onClickKeyBoardButton);
    textStyleButton_ = make(1, &TextViewController::onClickTextStyleButton);
    textColorButton_ = make(2, &TextViewController::onClickTextColorButton);
    textBorderButton_ = make(3, &TextViewController::onClickTextBgButton);
    // The keyboard tab starts as the selected one because drawPinBoard has already asked for the
    // keyboard.
    UIButtonTavik::setSelectedNew(textKeyBoardButton_);
}

// ---- Appearing: the keyboard observer lives while the screen shows, so it runs once per keyboard.

void TextViewController::viewWillAppear(bool animated) {
    TavikViewController::viewWillAppear(animated);
    // A token still held means the observer is registered; adding another would run
    // keyboardDidShow twice for one keyboard.
    if (keyboardObserver_) return;
    keyboardObserver_ = NotificationCenter::defaultCenter().addObserver(
        UIKeyboardDidShowNotification, nullptr,
        weakly(self(), [](TextViewController& s, const Notification& n) { s.keyboardDidShow(n); }));
}

void TextViewController::viewDidAppear(bool animated) {
    TavikViewController::viewDidAppear(animated);
    // The field asked for the keyboard while the screen had no window yet; on the keyboard tab it asks
    // again now that it can have it.
    const bool panelShown = (textDisplayStyleImageView_ && !textDisplayStyleImageView_->isHidden()) ||
                            (textDisplayColorImageView_ && !textDisplayColorImageView_->isHidden()) ||
                            (textDisplayBgImageView_ && !textDisplayBgImageView_->isHidden());
    // The superview check matters after Done, which moves the field into its own container: a
    // field that has left this view must not call up the keyboard again.
    if (!panelShown && textField_->superview() == view() && !textField_->isFirstResponder())
        textField_->becomeFirstResponder();
}

void TextViewController::viewWillDisappear(bool animated) {
    TavikViewController::viewWillDisappear(animated);
    if (keyboardObserver_) NotificationCenter::defaultCenter().removeObserver(keyboardObserver_);
    // Clearing the token is what lets the next viewWillAppear register again.
    keyboardObserver_ = nullptr;
}

// ---- Results

void TextViewController::onBack() {
    if (auto d = delegate()) d->textViewControllerDidCancel(*this);
}

void TextViewController::onDone() {
    // Empty text makes Done a cancel, so no sticker is made from a bare plate, even when a
    // background has been chosen.
    if (textField_->text().empty()) return onBack();
    // The size is read before the plate is moved. The container takes the plate's size, so the
    // sticker is as large as the plate, and its clear background keeps the picture transparent
    // around it.
    const CGSize plateSize = textFieldBgImageView_->frame().size;
    auto container = UIView::create(CGRectMake(0, 0, float(plateSize.width), float(plateSize.height)));
    container->setBackgroundColor(UIColor::clearColor());
    // Centres are given in the parent's coordinates, so once inside the container both views need
    // its middle instead of their place on the screen. For a 240 x 64 plate that is (120, 32).
    const CGPoint middle =
        CGPointMake(container->bounds().size.width / 2, container->bounds().size.height / 2);
    textFieldBgImageView_->removeFromSuperview();
    textFieldBgImageView_->setCenter(middle);
    container->addSubview(textFieldBgImageView_);
    // Editing ends before the field leaves the screen's view. The field is added after the plate,
    // which keeps the text on top as it was on screen.
    textField_->resignFirstResponder();
    textField_->removeFromSuperview();
    textField_->setCenter(middle);
    container->addSubview(textField_);
    auto image = UIViewScreenshot::imageByRenderingView(container, false, nullptr);
    auto sticker = image ? TavikStickerView::create(container->frame(), image) : nullptr;
    if (!sticker) {
        TLOG_ERROR("[TextViewController] The text could not be rendered");
        return;
    }
    sticker->setStickerViewType(1);
    if (auto d = delegate()) d->textViewControllerDidAddText(*this, sticker);
}

// ---- The text field and its plate

CGRect TextViewController::getTextFieldRect() const {
    // The field is 40 high, 15 in from the sides and centred between the head with its banner and
    // the bar. With top 100 and the bar at 400, the band is 300 high, the inset is 130 and the
    // field starts at y 230. A band under 40 high gives a negative inset, which widens it back to
    // 40.
    const CGFloat width = UIScreen::mainScreen().bounds().size.width;
    const float top = float(headInfo_->imageRect().size.height + TavikAD::bannerADHeightConsiderPay());
    const float bottom = bottomBgImageView_ ? float(bottomBgImageView_->frame().origin.y) : 0.0f;
    // Without a bar, bottom is 0 and the height negative. Standardizing turns that into the band
    // from 0 to top: with top 100 the field then starts at y 30, until the bar exists and the
    // field is laid out again.
    const CGRect band = CGRectStandardize(CGRectMake(0, top, width, bottom - top));
    return CGRectInset(band, 15, (band.size.height - 40) / 2);
}

void TextViewController::centrePlate() {
    // Field and plate are both subviews of the screen's view, so the middle of the field's frame
    // can be used as the plate's centre without conversion. Code that changes the frame of either
    // one has to call this afterwards.
    textFieldBgImageView_->setCenter(rectCentre(textField_->frame()));
}

void TextViewController::keyboardDidShow(const Notification& notification) {
    const CGRect keyboard = CGRectFromString(notification.userInfo[UIKeyboardFrameEndUserInfoKey].asString());
    const CGRect record = contentBgInfo_->imageRect();
    UIView::animateWithDuration(0.1, weakly(self(), [keyboard, record](TextViewController& s) {
                                    // The bar is to rest on the keyboard. On a 568 high screen
                                    // with a 253 high keyboard and a 50 high bar, top is 568 - 253
                                    // - 50 = 265; a bar recorded at y 518 is given a shift of 265
                                    // - 518 = -253.
                                    const float top = float(UIScreen::mainScreen().bounds().size.height -
                                                            keyboard.size.height - record.size.height);
                                    UIViewTavik::moveSelf(s.bottomBgImageView_, 0, top - record.origin.y);
                                    CGRect frame = s.bottomBgImageView_->frame();
                                    // The shift is worked out from the record, not from where the
                                    // bar is now. A bar that is already raised when another
                                    // keyboard notice comes could go too high, so it is held at
                                    // top.
                                    if (frame.origin.y < top) {
                                        frame.origin.y = top;
                                        s.bottomBgImageView_->setFrame(frame);
                                    }
                                }));
    // getTextFieldRect reads the bar's frame, so this has to follow the bar's move, and the plate
    // in turn follows the field.
    textField_->setFrame(getTextFieldRect());
    centrePlate();
}

bool TextViewController::textField(UITextField& field, NSRange range, const std::string& replacementString) {
    // The proposed text, measured in a plain field whatever the chosen font.
    std::string proposed = field.text();
    // Position and length are both cut to the text's size: replace throws when the position lies
    // past the end.
    const std::size_t at = std::min<std::size_t>(range.location, proposed.size());
    proposed.replace(at, std::min<std::size_t>(range.length, proposed.size() - at), replacementString);
    sizeTextField_->setText(proposed);
    sizeTextField_->sizeToFit();
    // The edit is refused once the text would be wider than 80 % of the screen, for example 256 on
    // a screen 320 wide. The measuring field never gets the chosen font or size, so the limit does
    // not shift when the style changes.
    return sizeTextField_->frame().size.width <= UIScreen::mainScreen().bounds().size.width * 0.8;
}

bool TextViewController::textFieldShouldReturn(UITextField&) {
    // The Return key is labelled Next and leads on to the font panel, which also takes the
    // keyboard away.
    onClickTextStyleButton();
    return true;
}

void TextViewController::textLengthChange() {
    // The edit handler is registered before the plate is made, so an event could come without one.
    if (!textFieldBgImageView_) return;
    NSTextAttributes attributes;
    attributes.font = textField_->font();
    const CGSize size = NSStringSizeWithAttributes(textField_->text(), attributes);
    // Outside these limits the plate keeps its last size. With a minimum of 129.4 and a field 290
    // wide, text 200 wide gives a plate 240 wide, 20 spare on either side, while text 100 or 300
    // wide changes nothing.
    if (size.width < minTextFieldBgImageViewWidth_ || size.width > textField_->frame().size.width) return;
    textFieldBgImageView_->setFrame(CGRectMake(0, 0, float(size.width + 40), float(size.height * 1.6)));
    // Setting the frame put the plate at the origin, so it has to be centred again.
    centrePlate();
}

// ---- The panels

void TextViewController::closeAllOtherSetting(unsigned long which) {
    // Panels are numbered from 1 in this order, the same as in openPanel; 0 stands for the
    // keyboard and hides whichever panels exist. With which = 2 the loop skips i = 1 and closes
    // the font and background panels.
    const std::pair<std::shared_ptr<UIImageView>, std::shared_ptr<UIButton>> panels[] = {
        {textDisplayStyleImageView_, textStyleButton_},
        {textDisplayColorImageView_, textColorButton_},
        {textDisplayBgImageView_, textBorderButton_},
    };
    for (unsigned long i = 0; i < 3; ++i) {
        // A panel not built yet has never been open, so its tab has no selection to undo.
        if (i + 1 == which || !panels[i].first) continue;
        panels[i].first->setHidden(true);
        UIButtonTavik::setNormalNew(panels[i].second);
    }
    if (which != 0) UIButtonTavik::setNormalNew(textKeyBoardButton_);
}

void TextViewController::onClickKeyBoardButton() {
    closeAllOtherSetting(0);
    UIButtonTavik::setSelectedNew(textKeyBoardButton_);
    textField_->becomeFirstResponder();
}

bool TextViewController::openPanel(unsigned long which) {
    // The number must be 1 to 3, as it indexes the arrays below less one. A true result tells the
    // caller to build the panel; since that happens once, a chosen page or a marked sample is
    // still there when the panel is shown again.
    textField_->resignFirstResponder();
    UIView::animateWithDuration(0.1, weakly(self(), [](TextViewController& s) {
                                    // With the keyboard gone the bar returns to its recorded
                                    // place. It moves first because the field's rectangle is
                                    // computed from it, and the plate then from the field.
                                    s.bottomBgImageView_->setFrame(s.contentBgInfo_->imageRect());
                                    s.textField_->setFrame(s.getTextFieldRect());
                                    s.centrePlate();
                                }));
    closeAllOtherSetting(which);
    const std::shared_ptr<UIButton> buttons[] = {textStyleButton_, textColorButton_, textBorderButton_};
    UIButtonTavik::setSelectedNew(buttons[which - 1]);
    const std::shared_ptr<UIImageView> panels[] = {textDisplayStyleImageView_, textDisplayColorImageView_,
                                                   textDisplayBgImageView_};
    if (panels[which - 1]) {
        panels[which - 1]->setHidden(false);
        return false;
    }
    return true;
}

std::shared_ptr<UIImageView> TextViewController::makePanel() {
    auto panel = UIImageViewTavik::imageViewWithBGImagePrefix(bottomBgInfo_, view());
    panel->setClipsToBounds(true);
    // Image views ignore touches by default, and the grids and the picker inside would then
    // receive none.
    panel->setUserInteractionEnabled(true);
    return panel;
}

void TextViewController::onClickTextStyleButton() {
    if (!openPanel(1)) return;
    textDisplayStyleImageView_ = makePanel();
    const CGRect item = textIconInfo_->imageRect();
    const long perRow = textStyleNumEveryLinePerPage_;
    // The grid is as wide as its columns and the gaps between them: two columns of 140 with a gap
    // of 10 take 290. The height allows for two rows and two and a half row gaps, with 5 more
    // where isPhone5 holds.
    CGRect frame = CGRectMake(item.origin.x, item.origin.y,
                              perRow * item.size.width + (perRow - 1) * textIconInfo_->imageAdditionalInfo(),
                              2 * item.size.height + 2.5 * textIconInfo_->imageAdditionalInfo1() +
                                  (UIDeviceHardware::isPhone5() ? 5 : 0));
    // The scroll view becomes a child of the panel, while the record's origin is laid out like the
    // panel's own frame, so the two are combined here.
    frame = GeometryMath::subOriginWithSource(textDisplayStyleImageView_->frame(), frame);
    // The scroll view must exist before the pages are drawn: gridPage sizes a page from its
    // bounds.
    panelTextStylePageScrollView_ = PageScrollView::create(frame);
    panelTextStylePageViewArray_.clear();
    for (long page = 0; page < textStyleTotalPageNum_; ++page)
        panelTextStylePageViewArray_.push_back(drawPanelTextStyleScreenContent(page));
    panelTextStylePageScrollView_->setPages(panelTextStylePageViewArray_);
    panelTextStylePageScrollView_->setCurrentPage(0);
    panelTextStylePageScrollView_->setDelegate(self());
    panelTextStylePageScrollView_->setPageControlActive(false);
    if (UIDeviceHardware::isPhone4()) {
        panelTextStylePageScrollView_->setPageControlHidden(true);
    } else {
        panelTextStylePageScrollView_->setPageControlHidden(false);
        // Colours set after this panel has been built are not picked up, since this code runs
        // once.
        if (pageIndicatorColor_ && currentPageColor_)
            panelTextStylePageScrollView_->setPageControlColor(*pageIndicatorColor_, *currentPageColor_);
    }
    textDisplayStyleImageView_->addSubview(panelTextStylePageScrollView_);
    for (long n = 0; n < textStyleNum_; ++n) {
        // The pages drawn above filled this array by style number; a slot left empty gets no tap.
        const auto& label = textStyleSmallLabel_[std::size_t(n)];
        if (!label) continue;
        label->setUserInteractionEnabled(true);
        label->setContentMode(UIViewContentMode::ScaleToFill);
        auto tap = std::make_shared<UITapGestureRecognizer>();
        // The handler keeps its own copy of n, so a tap knows its style without looking at the
        // label's tag.
        tap->addTarget(this, weakly(self(), [n](TextViewController& s, UIGestureRecognizer&) {
                           s.tapTextStyleLabel(n);
                       }));
        label->addGestureRecognizer(tap);
    }
}

void TextViewController::onClickTextColorButton() {
    if (!openPanel(2)) return;
    textDisplayColorImageView_ = makePanel();
    const CGSize size = textDisplayColorImageView_->frame().size;
    // The picker keeps a margin of 15 on each side, so a panel 320 wide leaves it 290. A picked
    // colour goes straight to the field; the plate's size does not depend on it.
    colorPicker_ = VTCColorPickerView::create(CGRectMake(15, 15, size.width - 30, size.height - 30),
                                              UIColor::whiteColor(),
                                              weakly(self(), [](TextViewController& s, const UIColor& color) {
                                                  s.textField_->setTextColor(color);
                                              }));
    textDisplayColorImageView_->addSubview(colorPicker_);
}

void TextViewController::onClickTextBgButton() {
    if (!openPanel(3)) return;
    textDisplayBgImageView_ = makePanel();
    // The checks run from top to bottom and the first match wins. A negative value lifts the grid:
    // on a pad a recorded y of 600 becomes 592.
    const double offset = UIDeviceHardware::isPad()       ? -8
                          : UIDeviceHardware::isPhone5()  ? -6
                          : UIDeviceHardware::isPhone4()  ? -1.5
                          : UIDeviceHardware::isPhone6S() ? -2.5
                                                          : 0;
    const CGRect item = borderIconInfo_->imageRect();
    const long perRow = textBgNumEveryLinePerPage_;
    CGRect frame = CGRectMake(
        item.origin.x, item.origin.y + offset,
        std::trunc(perRow * item.size.width + (perRow - 1) * borderIconInfo_->imageAdditionalInfo()),
        2 * item.size.height + 3 * borderIconInfo_->imageAdditionalInfo1());
    frame = GeometryMath::subOriginWithSource(textDisplayBgImageView_->frame(), frame);
    panelTextBgPageScrollView_ = PageScrollView::create(frame);
    panelTextBgPageViewArray_.clear();
    for (long page = 0; page < textBgTotalPageNum_; ++page)
        panelTextBgPageViewArray_.push_back(drawPanelTextBgScreenContent(page));
    panelTextBgPageScrollView_->setPages(panelTextBgPageViewArray_);
    panelTextBgPageScrollView_->setDelegate(self());
    panelTextBgPageScrollView_->setCurrentPage(0);
    panelTextBgPageScrollView_->setPageControlActive(false);
    panelTextBgPageScrollView_->setPageControlHidden(UIDeviceHardware::isPhone4());
    textDisplayBgImageView_->addSubview(panelTextBgPageScrollView_);
    for (long n = 0; n < kTextBgNum; ++n) {
        const auto& cell = textBgSmallImageView_[std::size_t(n)];
        if (!cell) continue;
        cell->setUserInteractionEnabled(true);
        cell->setContentMode(UIViewContentMode::ScaleToFill);
        auto tap = std::make_shared<UITapGestureRecognizer>();
        tap->addTarget(this, weakly(self(), [n](TextViewController& s, UIGestureRecognizer&) {
                           s.tapTextBgImageView(n);
                       }));
        cell->addGestureRecognizer(tap);
    }
}

std::shared_ptr<UIView> TextViewController::gridPage(const std::shared_ptr<PageScrollView>& container,
                                                     long page) const {
    // Bounds are used so that the page starts from the container's own coordinates, not from its
    // place in the panel.
    auto pageView = UIView::create(container->bounds());
    pageView->setTag(kTextPageTagBase + page);
    // Whole coordinates first, then half a point off the left and right: a page 290 wide becomes
    // 289.
    pageView->setFrame(CGRectInset(CGRectIntegral(pageView->frame()), 0.5, 0));
    return pageView;
}

// Item i of a page sits right of item i - 1 in its row, or under the first item of the row above.
std::shared_ptr<UIView> TextViewController::drawPanelTextStyleScreenContent(long page) {
    auto pageView = gridPage(panelTextStylePageScrollView_, page);
    const long perPage = textStyleNumPerPage_, perRow = textStyleNumEveryLinePerPage_;
    // The last page holds what is offered past the full pages; the pages were counted over every font.
    const long last = textStyleTotalPageNum_ - 1;
    // With 10 fonts on pages of 4 and three pages, the last page gets 10 - 4 x 2 = 2 samples. A
    // zero or negative count, possible when user fonts are left out, makes that page empty.
    const long count = page == last ? textStyleNum_ - perPage * last : perPage;
    const CGFloat w = std::trunc(textIconInfo_->imageRect().size.width);
    const CGFloat h = std::trunc(textIconInfo_->imageRect().size.height);
    const CGFloat gx = std::trunc(textIconInfo_->imageAdditionalInfo());
    const CGFloat gy = std::trunc(textIconInfo_->imageAdditionalInfo1());
    const std::string sample = [] {
        std::string name = Lauvio::applicationName();
        std::transform(name.begin(), name.end(), name.begin(),
                       [](unsigned char c) { return char(std::toupper(c)); });
        return name;
    }();
    for (long i = 0; i < count; ++i) {
        // The style number runs on across pages: with 4 per page in rows of 2, item 3 of page 1 is
        // style 7, in column 3 % 2 = 1 and row 3 / 2 = 1.
        const long n = page * perPage + i;
        const CGFloat x = (i % perRow) * (w + gx);
        const CGFloat y = (i / perRow) * (h + gy);
        auto label = UILabel::create(CGRectMake(x, y, w, h));
        UIViewTavik::setBackgroundColorWithImage(label, cellPattern(label->bounds().size));
        label->setTextAlignment(NSTextAlignment::Center);
        label->setTextColor(textStyleColor_.value_or(UIColor::whiteColor()));
        label->setTag(n);
        label->setText(sample);
        label->setFont(sampleFont(n));
        label->setAdjustsFontSizeToFitWidth(true);
        label->layer().setBorderWidth(2);
        label->layer().setBorderColor(UIColor::colorWithWhite(1, 0.1));
        // The label is kept by style number so that the tap setup and the selection marks can find
        // it later.
        textStyleSmallLabel_[std::size_t(n)] = label;
        pageView->addSubview(label);
    }
    return pageView;
}

std::shared_ptr<UIView> TextViewController::drawPanelTextBgScreenContent(long page) {
    auto pageView = gridPage(panelTextBgPageScrollView_, page);
    const long perPage = textBgNumPerPage_, perRow = textBgNumEveryLinePerPage_;
    // 40 backgrounds at 8 per page fill five pages, and the last one gets 40 - 32 = 8. The
    // subtraction also covers a total that does not divide evenly.
    const long count = page == textBgTotalPageNum_ - 1 ? kTextBgNum - perPage * page : perPage;
    const CGFloat w = std::trunc(borderIconInfo_->imageRect().size.width);
    const CGFloat h = std::trunc(borderIconInfo_->imageRect().size.height);
    const CGFloat gx = std::trunc(borderIconInfo_->imageAdditionalInfo());
    const CGFloat gy = std::trunc(borderIconInfo_->imageAdditionalInfo1());
    for (long i = 0; i < count; ++i) {
        const long n = page * perPage + i;
        auto cell = UIImageView::create(CGRectMake((i % perRow) * (w + gx), (i / perRow) * (h + gy), w, h));
        // Other cells without a preview stay empty but are still stored, so they can be tapped.
        auto preview = UIImage::imageNamed(formatWithNumber(textBGIconFileNameFormat(), n));
        if (!preview && n == 0) {
            // Without a preview of its own the first cell shows the border icon, framed in white.
            preview = UIImage::imageNamed(borderIconInfo_->imageName().value_or(""));
            cell->layer().setBorderWidth(2);
            cell->layer().setBorderColor(UIColor::whiteColor());
        }
        cell->setImage(preview);
        cell->setTag(n);
        textBgSmallImageView_[std::size_t(n)] = cell;
        pageView->addSubview(cell);
    }
    return pageView;
}

std::shared_ptr<UIImage> TextViewController::cellPattern(CGSize size) {
    // Every sample has the record's size: its picture is scaled once, not once per sample.
    if (!cellPattern_ || cellPattern_->size() != size) {
        cellPattern_ = UIImageTavik::scaleToSize(UIImage::imageNamed(textIconInfo_->imageName().value_or("")),
                                                 size, 1.0);
    }
    return cellPattern_;
}

const UIFont& TextViewController::sampleFont(long index) {
    // Looked up once per style: finding a face is the costly part of building a page.
    if (sampleFonts_.size() < fontNames().size()) sampleFonts_.resize(fontNames().size());
    auto& font = sampleFonts_[std::size_t(index)];
    // An empty entry means the face has not been looked up. The system font used for a missing
    // face is stored too, so a failed lookup is not repeated.
    if (!font)
        font = UIFontTavik::fontWithName(fontNames()[std::size_t(index)], 20)
                   .value_or(UIFont::systemFontOfSize(20));
    return *font;
}

void TextViewController::clearAllTextStyleSelectedState() {
    // Which sample was marked is not recorded, so the offered ones are all set back to the plain
    // picture.
    for (long n = 0; n < textStyleNum_; ++n) {
        if (const auto& label = textStyleSmallLabel_[std::size_t(n)])
            UIViewTavik::setBackgroundColorWithImage(label, cellPattern(label->bounds().size));
    }
}

void TextViewController::tapTextStyleLabel(long index) {
    if (index < 0 || index >= textStyleNum_) return;
    // The field uses textSize(), not the samples' fixed 20, and falls back to the system font when
    // the face cannot be found.
    textField_->setFont(UIFontTavik::fontWithName(fontNames()[std::size_t(index)], textSize())
                            .value_or(UIFont::systemFontOfSize(textSize())));
    // Setting a font from code sends no editing event, so the plate has to be fitted to the new
    // text width by hand.
    textLengthChange();
    clearAllTextStyleSelectedState();
    const auto& label = textStyleSmallLabel_[std::size_t(index)];
    if (!label) return;
    // The marks were cleared above, so at most one sample carries the selected picture. If that
    // picture is missing the font still changes and the sample looks plain.
    if (auto selected = UIImage::imageNamed(selectedTextIconInfo_->imageName().value_or("")))
        UIViewTavik::setBackgroundColorWithImage(label, selected->resized(label->bounds().size));
}

std::shared_ptr<UIImage> TextViewController::tileImage(const std::shared_ptr<UIImage>& image) {
    if (!image) return nullptr;
    const CGSize size = image->size();
    // For a 100 x 50 picture the caps are 30 at the left and right and 15 at the top and bottom.
    // The corners keep their size and the 40 x 20 middle is repeated as the plate grows.
    return image->resizableImageWithCapInsets(
        UIEdgeInsetsMake(size.height * 0.3, size.width * 0.3, size.height * 0.3, size.width * 0.3),
        UIImageResizingMode::Tile);
}

void TextViewController::tapTextBgImageView(long index) {
    if (index < 0 || index >= kTextBgNum) return;
    auto image = UIImage::imageNamed(formatWithNumber(textBGFileNameFormat(), index));
    if (image) {
        if (std::find(std::begin(kStretchedBackgrounds), std::end(kStretchedBackgrounds), index) !=
            std::end(kStretchedBackgrounds)) {
            // The picture is fitted to the plate's size at the time of the tap; if the text grows
            // later, ScaleToFill stretches it along with the plate.
            image = UIImageResize::resizedImageToFitInSize(image, textFieldBgImageView_->bounds().size, true);
        } else {
            image = tileImage(image);
        }
    }
    // When no picture is found for the index, image is null here and the plate loses its previous
    // background.
    textFieldBgImageView_->setImage(image);
    textFieldBgImageView_->setContentMode(UIViewContentMode::ScaleToFill);
}
