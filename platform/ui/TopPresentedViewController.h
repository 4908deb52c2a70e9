#pragma once
// The controller on top of what the key window shows: its root controller's presentation chain followed to
// the end (the root itself when nothing is presented); nullptr without a key window or root.

#include <memory>

class UIViewController;

std::shared_ptr<UIViewController> topPresentedViewController();
