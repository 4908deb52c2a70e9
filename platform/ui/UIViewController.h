#pragma once
// The view controller: a lazily loaded view and its life cycle (loadView, viewDidLoad, will/did
// appear and disappear, layout), modal presentation (a chain of presenting and presented controllers,
// whose views the window holds) and child controllers, whose appearance follows the parent's.
//
// Controllers live in std::shared_ptr; parents, presented controllers and navigation stacks own them,
// back references are weak.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/graphics/Geometry.h"
#include "platform/ui/UIResponder.h"

class UIView;
class UIWindow;
class UINavigationController;
class UIPopoverPresentationController;

enum class UIModalPresentationStyle {
    FullScreen = 0,
    PageSheet = 1,
    FormSheet = 2,
    CurrentContext = 3,
    Custom = 4,
    OverFullScreen = 5,
    OverCurrentContext = 6,
    Popover = 7,
    None = -1,
};

enum class UIModalTransitionStyle { CoverVertical, FlipHorizontal, CrossDissolve, PartialCurl };

using UIRectEdge = unsigned;
enum : UIRectEdge {
    UIRectEdgeNone = 0,
    UIRectEdgeTop = 1 << 0,
    UIRectEdgeLeft = 1 << 1,
    UIRectEdgeBottom = 1 << 2,
    UIRectEdgeRight = 1 << 3,
    UIRectEdgeAll = 15,
};

class UIViewController : public UIResponder, public std::enable_shared_from_this<UIViewController> {
public:
    enum class AppearanceState { Disappeared, Appearing, Appeared, Disappearing };
    // Seconds of an animated modal presentation or dismissal.
    static constexpr double kPresentationDuration = 0.3;

    UIViewController();
    ~UIViewController() override;
    UIViewController(const UIViewController&) = delete;
    UIViewController& operator=(const UIViewController&) = delete;

    // Loads the view on first use: loadView, then viewDidLoad.
    const std::shared_ptr<UIView>& view();
    std::shared_ptr<UIView> viewIfLoaded() const { return view_; }
    bool isViewLoaded() const { return view_ != nullptr; }
    void setView(std::shared_ptr<UIView> view);
    // Makes a plain view of the screen's size; subclasses build their own.
    virtual void loadView();
    virtual void viewDidLoad() {}
    virtual void viewWillAppear(bool animated) { (void)animated; }
    virtual void viewDidAppear(bool animated) { (void)animated; }
    virtual void viewWillDisappear(bool animated) { (void)animated; }
    virtual void viewDidDisappear(bool animated) { (void)animated; }
    virtual void viewWillLayoutSubviews() {}
    virtual void viewDidLayoutSubviews() {}
    virtual void didReceiveMemoryWarning() {}
    virtual bool prefersStatusBarHidden() const { return false; }

    const std::string& title() const { return title_; }
    void setTitle(std::string title) { title_ = std::move(title); }
    UIRectEdge edgesForExtendedLayout() const { return edgesForExtendedLayout_; }
    void setEdgesForExtendedLayout(UIRectEdge edges) { edgesForExtendedLayout_ = edges; }
    CGSize preferredContentSize() const { return preferredContentSize_; }
    void setPreferredContentSize(CGSize size) { preferredContentSize_ = size; }

    // --- Presentation ---
    // From the top-most ancestor of this controller. Refused (logged, no completion) when that one
    // already presents a controller or its view is in no window, or when the controller is in use.
    void presentViewController(const std::shared_ptr<UIViewController>& controller, bool animated,
                               std::function<void()> completion = {});
    // Called on a presenting controller (or a child of one): closes everything it presents. Called on a
    // presented one (or a child of one): its presenter closes it.
    void dismissViewControllerAnimated(bool animated, std::function<void()> completion = {});
    // What this controller presents or, when it presents nothing, what its nearest presenting ancestor
    // does (a child answers for the container it sits in).
    std::shared_ptr<UIViewController> presentedViewController() const;
    // The presenter of this controller, or of its nearest presented ancestor.
    std::shared_ptr<UIViewController> presentingViewController() const;
    bool isBeingPresented() const { return beingPresented_; }
    bool isBeingDismissed() const { return beingDismissed_; }
    UIModalPresentationStyle modalPresentationStyle() const { return presentationStyle_; }
    void setModalPresentationStyle(UIModalPresentationStyle style) { presentationStyle_ = style; }
    UIModalTransitionStyle modalTransitionStyle() const { return transitionStyle_; }
    void setModalTransitionStyle(UIModalTransitionStyle style) { transitionStyle_ = style; }
    bool definesPresentationContext() const { return definesPresentationContext_; }
    void setDefinesPresentationContext(bool defines) { definesPresentationContext_ = defines; }
    // Exists while the presentation style is popover.
    std::shared_ptr<UIPopoverPresentationController> popoverPresentationController();

    // --- Children ---
    void addChildViewController(const std::shared_ptr<UIViewController>& child);
    void removeFromParentViewController();
    const std::vector<std::shared_ptr<UIViewController>>& childViewControllers() const { return children_; }
    std::shared_ptr<UIViewController> parentViewController() const { return parent_.lock(); }
    virtual void willMoveToParentViewController(UIViewController* parent) { (void)parent; }
    virtual void didMoveToParentViewController(UIViewController* parent) { (void)parent; }
    bool isMovingToParentViewController() const { return movingToParent_; }
    bool isMovingFromParentViewController() const { return movingFromParent_; }
    // The nearest navigation controller among the ancestors.
    std::shared_ptr<UINavigationController> navigationController() const;

    // --- Appearance ---
    // Calls viewWillAppear / viewWillDisappear once per change, then the same for the children
    // whose views are inside this view; endAppearanceTransition calls the did- counterparts.
    void beginAppearanceTransition(bool isAppearing, bool animated);
    void endAppearanceTransition();
    AppearanceState appearanceState() const { return appearance_; }

    UIResponder* nextResponder() const override;

protected:
    // Where a presented controller's view goes in the window.
    virtual CGRect frameForPresentation(CGRect windowBounds);
    // Whether presenting this controller hides (and so makes disappear) what is under it.
    bool presentationCoversPresenter() const;

private:
    friend class UINavigationController;
    friend class UIPopoverPresentationController;

    void finishPresentation(const std::shared_ptr<UIViewController>& presented, bool covers,
                            const std::function<void()>& completion);
    void dismissPresented(bool animated, std::function<void()> completion);
    void setParentInternal(UIViewController* parent);

    std::shared_ptr<UIView> view_;
    std::string title_;
    UIRectEdge edgesForExtendedLayout_ = UIRectEdgeAll;
    CGSize preferredContentSize_;
    AppearanceState appearance_ = AppearanceState::Disappeared;
    bool appearanceAnimated_ = false;

    std::shared_ptr<UIViewController> presented_;
    std::weak_ptr<UIViewController> presenting_;
    bool beingPresented_ = false;
    bool beingDismissed_ = false;
    bool coversPresenter_ = false;
    std::function<void()> pendingPresentation_; // finishes an animated presentation still running
    UIModalPresentationStyle presentationStyle_ = UIModalPresentationStyle::FullScreen;
    UIModalTransitionStyle transitionStyle_ = UIModalTransitionStyle::CoverVertical;
    bool definesPresentationContext_ = false;
    std::shared_ptr<UIPopoverPresentationController> popover_;
    // Views this controller's presentation put in the window (its view, a dimming view).
    std::vector<std::weak_ptr<UIView>> presentationViews_;
    // Where the presenter's view was when a covering presentation took it out of the window.
    std::weak_ptr<UIView> coveredSuperview_;
    std::size_t coveredIndex_ = 0;

    std::vector<std::shared_ptr<UIViewController>> children_;
    std::weak_ptr<UIViewController> parent_;
    bool movingToParent_ = false;
    bool movingFromParent_ = false;
};
