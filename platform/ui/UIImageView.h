#pragma once
// Shows an image placed by the content mode (stretched by default), or a highlighted image while
// highlighted, or cycles through animation images on the run-loop clock. Takes no touches unless told.

#include <memory>
#include <vector>

#include "platform/core/RunLoop.h"
#include "platform/ui/UIView.h"

class UIImage;

class UIImageView : public UIView {
public:
    UIImageView();
    ~UIImageView() override;
    static std::shared_ptr<UIImageView> create(CGRect frame = CGRectZero);
    // Sized to the image.
    static std::shared_ptr<UIImageView> createWithImage(const std::shared_ptr<UIImage>& image);

    const std::shared_ptr<UIImage>& image() const { return image_; }
    void setImage(std::shared_ptr<UIImage> image);
    const std::shared_ptr<UIImage>& highlightedImage() const { return highlightedImage_; }
    void setHighlightedImage(std::shared_ptr<UIImage> image);
    bool isHighlighted() const { return highlighted_; }
    void setHighlighted(bool highlighted);
    // What is drawn now.
    std::shared_ptr<UIImage> displayedImage() const;

    const std::vector<std::shared_ptr<UIImage>>& animationImages() const { return animationImages_; }
    void setAnimationImages(std::vector<std::shared_ptr<UIImage>> images);
    // 0: one thirtieth of a second per image.
    double animationDuration() const { return animationDuration_; }
    void setAnimationDuration(double seconds) { animationDuration_ = seconds; }
    // 0: forever.
    int animationRepeatCount() const { return animationRepeatCount_; }
    void setAnimationRepeatCount(int count) { animationRepeatCount_ = count; }
    void startAnimating();
    void stopAnimating();
    bool isAnimating() const { return timer_ != 0; }

    CGSize sizeThatFits(CGSize size) const override;
    void drawRect(CGRect rect) override;

private:
    void advanceFrame();

    std::shared_ptr<UIImage> image_;
    std::shared_ptr<UIImage> highlightedImage_;
    bool highlighted_ = false;
    std::vector<std::shared_ptr<UIImage>> animationImages_;
    double animationDuration_ = 0;
    int animationRepeatCount_ = 0;
    std::size_t frame_ = 0;
    int cycles_ = 0;
    TimerId timer_ = 0;
};
