#pragma once
// Erases the inside of a path from a picture with the colour-splash canvas's soft brush, showing nothing:
// one hidden GLColorSplashView, kept for the whole process, stamps the erase brush at every whole-point
// position inside the path and gives back its picture. The brush's soft edge gives the erased border a
// soft edge. It also keeps the three brush images ("brush-1" to "brush-3") the hidden canvas stamps with.
//
//     CGPath hole = CGPathCreateWithRect(CGRectMake(30, 30, 40, 40));
//     auto cut = GLHelper::blurImageEdge(photo, CGRectMake(0, 0, 100, 100), hole); // 200 x 200 px, scale 1

#include <memory>
#include <vector>

#include "drawing/GLBaseViewDelegate.h"
#include "platform/graphics/Geometry.h"

class CGPath;
class GLColorSplashView;
class UIImage;

class GLHelper : public GLBaseViewDelegate {
public:
    // The one instance, made at the first use. Main thread only.
    static std::shared_ptr<GLHelper> instance();

    // "brush-1", "brush-2", "brush-3" from the bundle, read once; a missing one (logged) leaves a hole.
    const std::vector<std::shared_ptr<UIImage>>& cachedBrushImages();

    // `picture` with the inside of `path` (in `bounds`' coordinates, non-zero rule) erased, widened by half
    // the 128-pixel brush, with its soft border: an image of the canvas's backing size (bounds size x
    // screen scale), scale 1. nullptr, logged, without a picture, an empty rectangle or the soft brush.
    static std::shared_ptr<UIImage> blurImageEdge(const std::shared_ptr<UIImage>& picture, CGRect bounds,
                                                  const CGPath& path);

    // The hidden canvas, once the first call made it.
    const std::shared_ptr<GLColorSplashView>& paintView() const { return paintView_; }

    // The canvas's reports: nothing to do with them.
    bool glBaseViewTapped(GLBaseView&) override { return true; }
    bool glBaseViewTouchesBegan(GLBaseView&) override { return true; }
    bool glBaseViewTouchesEnded(GLBaseView&) override { return true; }
    bool respondsToDidChangedForward() const override { return true; }
    void glBaseViewDidChangedForward(GLBaseView&, bool, bool) override {}

    // Tests: forget the instance (its canvas and images).
    static void resetForTesting();

private:
    std::shared_ptr<GLColorSplashView> paintView_;
    std::vector<std::shared_ptr<UIImage>> cachedBrushImages_;
    bool brushImagesRead_ = false;
};
