#pragma once
// The push transitions of the transition kit: sixteen ways for a pushed screen to replace the one under
// it, drawn as view animations (transform and alpha of the two views) on the run-loop clock. A pop plays
// the pushed screen's transition backwards. Depth effects (cube, flip, fold, page turns) are flat
// approximations: a view "turns" by shrinking to an edge along the axis of travel.
//
// Kinds and how they look (orientation 0, the new screen coming from the right; "out" is the old screen):
//   Slide       new slides in over out, which drifts a third of the way the other way
//   Fade        new fades in over out, which fades out
//   BackFade    out fades away on top, uncovering new, which grows from 95 %
//   Ghost       out swells to 120 % and fades on top; new fades in from 80 % under it
//   Cube        out shrinks to its far edge while new grows from the near edge: a turning cube
//   Carousel    both travel 80 % and pass each other at 70 % size, half transparent
//   Cross       cross-fade while out shrinks to 90 % and new settles from 110 %
//   Swipe       new slides in over out, which stays put
//   SwipeFade   new slides in over out, which fades out
//   Scale       new grows from a point of the near edge while out recedes to 90 % and dims
//   Glue        both move the whole way, edge to edge
//   PushRotate  both move the whole way, each turned by up to 0.3 rad
//   Fold        out folds away to its far edge over new, which stays put
//   Swap        both move half way at 70 % size, out fading away and new fading in, new on top
//   Flip        out turns edge-on in the first half, new turns face-on in the second
//   ModernPush  new slides in; out drifts a third, shrinks to 95 % and dims

#include <memory>

#include "platform/graphics/Geometry.h"
#include "platform/ui/UIViewControllerAnimatedTransitioning.h"

class UIView;

enum class UINavigationTransitionKind {
    Slide = 1,
    Fade,
    BackFade,
    Ghost,
    Cube,
    Carousel,
    Cross,
    Swipe,
    SwipeFade,
    Scale,
    Glue,
    PushRotate,
    Fold,
    Swap,
    Flip,
    ModernPush,
};

// Orientation codes of the directional kinds: where the new screen comes from. Other codes mean 0.
enum : int {
    UINavigationTransitionFromRight = 0,
    UINavigationTransitionFromLeft = 1,
    UINavigationTransitionFromBottom = 2,
    UINavigationTransitionFromTop = 3,
};

class UINavigationTransition : public UIViewControllerAnimatedTransitioning {
public:
    // Whether the kind takes an orientation and a source rectangle.
    static bool isDirectional(UINavigationTransitionKind kind);
    // A kind that needs only its duration; nullptr for a directional kind.
    static std::shared_ptr<UINavigationTransition> transitionWithDuration(UINavigationTransitionKind kind,
                                                                          double duration);
    // A directional kind; nullptr for the others. The source rectangle's size is how far the views
    // travel (the container's size when it is empty).
    static std::shared_ptr<UINavigationTransition> transitionWithDuration(UINavigationTransitionKind kind,
                                                                          double duration, int orientation,
                                                                          CGRect sourceRect);

    UINavigationTransition(UINavigationTransitionKind kind, double duration, int orientation,
                           CGRect sourceRect);

    UINavigationTransitionKind kind() const { return kind_; }
    double duration() const { return duration_; }
    int orientation() const { return orientation_; }
    CGRect sourceRect() const { return sourceRect_; }
    bool isReversed() const { return reversed_; }
    // The same transition played backwards (for the pop of the screen that carries it).
    std::shared_ptr<UINavigationTransition> reversedTransition() const;

    double transitionDuration(const UIViewControllerContextTransitioning& context) const override;
    void animateTransition(const std::shared_ptr<UIViewControllerContextTransitioning>& context) override;
    void animationEnded(bool transitionCompleted) override;

private:
    struct Running {
        std::shared_ptr<UIView> inView, outView;
        CGFloat inAlpha = 1, outAlpha = 1;
    };

    UINavigationTransitionKind kind_;
    double duration_;
    int orientation_;
    CGRect sourceRect_;
    bool reversed_ = false;
    Running running_; // the views of the run under way, put back when it ends
};
