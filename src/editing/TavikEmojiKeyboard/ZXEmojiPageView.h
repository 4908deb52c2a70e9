#pragma once
// One page of the emoji keyboard: a grid of equal cells, the emoji buttons first, row by row, and the last
// three cells always holding backspace (tag 100), space (101) and return (102), however few emoji the page
// has. Gaps are shared equally: half a gap before the first and after the last cell of each row and column.
// Each press goes to the delegate.

#include "platform/ui/UIView.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class UIButton;
class UIImage;
class ZXEmojiPageView;

class ZXEmojiPageViewDelegate {
public:
    virtual ~ZXEmojiPageViewDelegate() = default;
    virtual void emojiPageViewDidUseEmoji(ZXEmojiPageView& page, const std::string& emoji) = 0;
    virtual void emojiPageViewDidPressBackSpace(ZXEmojiPageView& page) = 0;
    virtual void emojiPageViewDidPressSpace(ZXEmojiPageView& page) = 0;
    virtual void emojiPageViewDidPressReturn(ZXEmojiPageView& page) = 0;
};

class ZXEmojiPageView : public UIView {
public:
    static constexpr int kBackSpaceTag = 100;
    static constexpr int kSpaceTag = 101;
    static constexpr int kReturnTag = 102;
    // The emoji's size on its button, in points.
    static constexpr double kEmojiFontSize = 32;

    // A page with no buttons yet; sizes in points.
    static std::shared_ptr<ZXEmojiPageView>
    initWithFrame(CGRect frame, std::shared_ptr<UIImage> backSpaceButtonImage,
                  std::shared_ptr<UIImage> spaceButtonImage, std::shared_ptr<UIImage> returnButtonImage,
                  CGSize buttonSize, std::uint64_t rows, std::uint64_t columns);

    // At most rows x columns - 3 texts: only retitles the buttons when the page already has one per text
    // plus the three function buttons, else builds the buttons anew.
    void setButtonTexts(const std::vector<std::string>& texts);
    // A new button in that cell, not yet added.
    std::shared_ptr<UIButton> createButtonAtIndex(std::uint64_t index) const;
    void addToViewButton(const std::shared_ptr<UIButton>& button);
    double XMarginForButtonInColumn(std::uint64_t column) const;
    double YMarginForButtonInRow(std::uint64_t row) const;
    void emojiButtonPressed(UIButton* button);

    // Not owned: the keyboard clears it before it drops the page.
    ZXEmojiPageViewDelegate* delegate() const { return delegate_; }
    void setDelegate(ZXEmojiPageViewDelegate* delegate) { delegate_ = delegate; }
    const std::vector<std::shared_ptr<UIButton>>& buttons() const { return buttons_; }
    std::uint64_t columns() const { return columns_; }
    std::uint64_t rows() const { return rows_; }
    CGSize buttonSize() const { return buttonSize_; }
    const std::shared_ptr<UIImage>& backSpaceButtonImage() const { return backSpaceButtonImage_; }
    const std::shared_ptr<UIImage>& spaceButtonImage() const { return spaceButtonImage_; }
    const std::shared_ptr<UIImage>& returnButtonImage() const { return returnButtonImage_; }

private:
    std::uint64_t cellCount() const { return rows_ * columns_; }
    void addFunctionButton(std::uint64_t cell, const std::shared_ptr<UIImage>& image, int tag);

    ZXEmojiPageViewDelegate* delegate_ = nullptr;
    std::vector<std::shared_ptr<UIButton>> buttons_;
    std::uint64_t columns_ = 0;
    std::uint64_t rows_ = 0;
    std::shared_ptr<UIImage> backSpaceButtonImage_;
    std::shared_ptr<UIImage> spaceButtonImage_;
    std::shared_ptr<UIImage> returnButtonImage_;
    CGSize buttonSize_;
};
