#pragma once
// The screen StartApp shows its ads in (interstitials and the splash); screens that must not cover an ad
// look for its class.

#include "platform/sdk/AdPlaceholderViewController.h"

class STAAdViewController : public AdPlaceholderViewController {
public:
    STAAdViewController(std::string network, std::string kind)
        : AdPlaceholderViewController(std::move(network), std::move(kind)) {}
};
