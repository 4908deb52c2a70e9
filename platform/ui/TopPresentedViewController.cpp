/*
 * Walks from the root controller through each presented one; the loop's null check covers both a
 * missing window and a missing root.
 */
#include "platform/ui/TopPresentedViewController.h"

#include "platform/ui/UIApplication.h"
#include "platform/ui/UIViewController.h"
#include "platform/ui/UIWindow.h"

std::shared_ptr<UIViewController> topPresentedViewController() {
    auto window = UIApplication::sharedApplication().keyWindow();
    auto top = window ? window->rootViewController() : nullptr;
    while (top && top->presentedViewController())
        top = top->presentedViewController();
    return top;
}
