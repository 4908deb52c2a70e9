/*
 * Receives the events of a StartApp ad, which passes itself to each call. Every body is empty, so
 * a delegate overrides just the events it needs.
 */
#pragma once
// The callbacks of StartApp's ads (interstitials and the splash), all optional.

#include "platform/sdk/AdError.h"

// Declared rather than included, since STAAbstractAd.h includes this header.
class STAAbstractAd;

class STADelegateProtocol {
public:
    virtual ~STADelegateProtocol() = default;
    virtual void didLoadAd(STAAbstractAd& ad) { (void)ad; }
    virtual void failedLoadAd(STAAbstractAd& ad, const AdError& withError) { (void)ad, (void)withError; }
    virtual void didShowAd(STAAbstractAd& ad) { (void)ad; }
    virtual void failedShowAd(STAAbstractAd& ad, const AdError& withError) { (void)ad, (void)withError; }
    virtual void didCloseAd(STAAbstractAd& ad) { (void)ad; }
    virtual void didClickAd(STAAbstractAd& ad) { (void)ad; }
    virtual void didCloseInAppStore(STAAbstractAd& ad) { (void)ad; }
    virtual void didCompleteVideo(STAAbstractAd& ad) { (void)ad; }
};
