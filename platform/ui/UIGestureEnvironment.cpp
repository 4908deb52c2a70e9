/*
 * Carries a touch event through the gesture recognizers and then the views. sendEvent attaches new
 * touches, feeds the recognizers, drains the queues, delivers to the views and cleans up, in that
 * order. A recognizer's state change comes back in through changeState, and a first recognition
 * ends in succeed, fail or a wait, with effects on its rivals and on those waiting for it. Actions
 * and view cancellations are only queued there; process sends them, after the recognizers have
 * seen the event or at once when no event is under way. Flags on each touch record what its view
 * has been told.
 */
#include "platform/ui/UIGestureEnvironment.h"

#include <algorithm>

#include "platform/core/RunLoop.h"
#include "platform/ui/UIEvent.h"
#include "platform/ui/UITouch.h"
#include "platform/ui/UIView.h"
#include "platform/ui/UIWindow.h"

using S = UIGestureRecognizerState;

namespace {

// The values index the byPhase arrays and are looped over from first to last, so they must stay
// contiguous and in delivery order.
enum Phase { BeganPhase, MovedPhase, EndedPhase, CancelledPhase };

bool isActive(S state) {
    return state == S::Began || state == S::Changed;
}
bool isTerminal(S state) {
    return state == S::Ended || state == S::Cancelled || state == S::Failed;
}
bool isLifted(const UITouch& touch) {
    return touch.phase() == UITouchPhase::Ended || touch.phase() == UITouchPhase::Cancelled;
}

} // namespace

void UIGestureEnvironment::track(const std::shared_ptr<UIGestureRecognizer>& recognizer) {
    // Listed once, in order of first touch. The shared pointer keeps the recognizer alive until
    // settle drops it.
    if (std::find(tracked_.begin(), tracked_.end(), recognizer) == tracked_.end())
        tracked_.push_back(recognizer);
}

bool UIGestureEnvironment::shareTouches(const UIGestureRecognizer& a, const UIGestureRecognizer& b) const {
    // cleanUp takes lifted touches out of these lists, so a recognizer whose fingers are all up
    // shares nothing after that.
    for (const auto& touch : a.touches_) {
        if (std::find(b.touches_.begin(), b.touches_.end(), touch) != b.touches_.end()) return true;
    }
    return false;
}

bool UIGestureEnvironment::simultaneous(UIGestureRecognizer& a, UIGestureRecognizer& b) {
    // One delegate's consent is enough; the second is asked only if the first does not agree.
    if (auto d = a.delegate(); d && d->gestureRecognizerShouldRecognizeSimultaneouslyWith(a, b)) return true;
    if (auto d = b.delegate(); d && d->gestureRecognizerShouldRecognizeSimultaneouslyWith(b, a)) return true;
    return false;
}

bool UIGestureEnvironment::waitsFor(UIGestureRecognizer& recognizer, UIGestureRecognizer& other) {
    // The wait can come from the recognizer's own list or from either delegate. An expired entry
    // locks to null and so matches nothing.
    for (const auto& weak : recognizer.failureRequirements_) {
        if (weak.lock().get() == &other) return true;
    }
    if (auto d = recognizer.delegate(); d && d->gestureRecognizerShouldRequireFailureOf(recognizer, other))
        return true;
    if (auto d = other.delegate(); d && d->gestureRecognizerShouldBeRequiredToFailBy(other, recognizer))
        return true;
    return false;
}

// A requirement counts only while it takes part (it follows touches or waits for more); one that
// never saw these touches has, for this gesture, failed.
bool UIGestureEnvironment::requirementsPending(UIGestureRecognizer& recognizer, bool& requirementRecognized) {
    bool pending = false;
    for (const auto& other : tracked_) {
        if (other.get() == &recognizer || !waitsFor(recognizer, *other)) continue;
        if (!other->enabled_) continue;
        // Possible keeps the wait open, even for a recognizer that is itself waiting. Failed meets
        // the requirement. Every other state, Cancelled included, means that the requirement did
        // recognize.
        if (other->state_ == S::Possible)
            pending = true;
        else if (other->state_ != S::Failed)
            requirementRecognized = true;
    }
    return pending;
}

// Applies only the transitions that make sense from the current state and ignores the rest:
// Possible to Began must pass tryRecognize, Changed to Ended is taken directly, and Failed to
// Changed does nothing.
void UIGestureEnvironment::changeState(UIGestureRecognizer& recognizer, S state) {
    const S current = recognizer.state_;
    switch (state) {
    case S::Possible:
        recognizer.state_ = S::Possible;
        break;
    case S::Began:
    case S::Ended:
        if (current == S::Possible) {
            // Already waiting, so only the goal moves: a deferred Began followed by Ended is later
            // tried as Ended.
            if (recognizer.deferredState_)
                recognizer.deferredState_ = state;
            else
                tryRecognize(recognizer, state);
        } else if (state == S::Ended && isActive(current)) {
            // Permission was settled when the gesture began, so ending it asks nobody.
            recognizer.state_ = S::Ended;
            queueActions(recognizer);
        }
        break;
    case S::Changed:
        if (isActive(current)) {
            recognizer.state_ = S::Changed;
            queueActions(recognizer);
        }
        break;
    case S::Cancelled:
        if (isActive(current)) {
            recognizer.state_ = S::Cancelled;
            queueActions(recognizer);
        } else if (current == S::Possible) {
            // Nothing had begun, so there is no cancellation to report; failing sends no action
            // but releases those that wait.
            fail(recognizer);
        }
        break;
    case S::Failed:
        if (current == S::Possible) fail(recognizer);
        break;
    }
    // Within an event sendEvent drains the queues itself, after all recognizers have been fed. A
    // change from outside an event has no such step to follow.
    if (!delivering_) process();
}

void UIGestureEnvironment::tryRecognize(UIGestureRecognizer& recognizer, S state) {
    bool requirementRecognized = false;
    // This comes before the permission questions, so a recognizer that must wait is asked whether
    // it should begin only when it is tried again.
    if (requirementsPending(recognizer, requirementRecognized)) {
        recognizer.deferredState_ = state;
        return;
    }
    if (requirementRecognized) {
        fail(recognizer);
        return;
    }
    // The delegate, the recognizer's view and the views of its touches may refuse.
    bool allowed = true;
    if (auto d = recognizer.delegate()) allowed = d->gestureRecognizerShouldBegin(recognizer);
    auto ownView = recognizer.view();
    if (allowed && ownView) allowed = ownView->gestureRecognizerShouldBegin(recognizer);
    // The recognizer's own view has answered already and is skipped. The first refusal ends the
    // questions.
    for (const auto& touch : recognizer.touches_) {
        if (!allowed) break;
        const auto& view = touch->view();
        if (view && view != ownView) allowed = view->gestureRecognizerShouldBegin(recognizer);
    }
    if (!allowed) {
        fail(recognizer);
        return;
    }
    // A gesture already running on these touches wins.
    for (const auto& other : tracked_) {
        // succeed has failed the rivals that were Possible at that time; this catches one that
        // joined later. A pan begun with one finger may also take a second finger, which a
        // subview's recognizer receives too: they now share a touch, and the newcomer fails unless
        // the two may run together.
        if (other.get() == &recognizer || !shareTouches(recognizer, *other)) continue;
        if (!isActive(other->state_) && other->state_ != S::Ended) continue;
        if (simultaneous(recognizer, *other)) continue;
        // Both sides must agree: one must be able to prevent and the other to be prevented.
        if (other->canPreventGestureRecognizer(recognizer) &&
            recognizer.canBePreventedByGestureRecognizer(*other)) {
            fail(recognizer);
            return;
        }
    }
    succeed(recognizer, state);
}

void UIGestureEnvironment::succeed(UIGestureRecognizer& recognizer, S state) {
    // The state is set before the others fail, because fail retries waiting recognizers, and these
    // must find this one recognized.
    recognizer.state_ = state;
    recognizer.deferredState_.reset();
    queueActions(recognizer);
    if (recognizer.cancelsTouchesInView_) cancelTouchesInView(recognizer);
    // A copy, since the calls below reach delegates and views that could change the list.
    const auto others = tracked_;
    for (const auto& other : others) {
        if (other.get() == &recognizer || other->state_ != S::Possible) continue;
        const bool excluded = shareTouches(recognizer, *other) && !simultaneous(recognizer, *other) &&
                              recognizer.canPreventGestureRecognizer(*other) &&
                              other->canBePreventedByGestureRecognizer(recognizer);
        // A recognizer that waits for this one fails even without a shared touch. If a single tap
        // requires a double tap to fail, the double tap's success ends the single tap here.
        if (excluded || waitsFor(*other, recognizer)) fail(*other);
    }
}

void UIGestureEnvironment::fail(UIGestureRecognizer& recognizer) {
    // Set before the retries, so that waitsFor's answer no longer counts as pending and the
    // recursion cannot come back to this recognizer.
    recognizer.state_ = S::Failed;
    recognizer.deferredState_.reset();
    // Those that waited for this failure may go on now.
    const auto others = tracked_;
    for (const auto& other : others) {
        if (other.get() == &recognizer || other->state_ != S::Possible || !other->deferredState_) continue;
        if (!waitsFor(*other, recognizer)) continue;
        const S waiting = *other->deferredState_;
        // Cleared first because tryRecognize sets it again if another requirement is still open.
        // With two requirements, the first failure leads to a new wait and the second lets the
        // gesture go on.
        other->deferredState_.reset();
        tryRecognize(*other, waiting);
    }
}

void UIGestureEnvironment::queueActions(UIGestureRecognizer& recognizer) {
    // The entry owns the recognizer until its action is sent, so the recognizer must itself be
    // held by a shared_ptr. Entries carry no state: Began and Changed queued before one drain give
    // two calls, both seeing Changed.
    actionQueue_.push_back(recognizer.shared_from_this());
}

void UIGestureEnvironment::cancelTouchesInView(UIGestureRecognizer& recognizer) {
    // Its touches, and those that lifted while it was undecided and whose end is held back.
    UITouchSet touches = recognizer.touches_;
    for (const auto& touch : held_) {
        for (const auto& weak : touch->recognizers_) {
            if (weak.lock().get() == &recognizer &&
                std::find(touches.begin(), touches.end(), touch) == touches.end())
                touches.push_back(touch);
        }
    }
    for (const auto& touch : touches) {
        // Another recognizer may have cancelled this touch already; its view is told once.
        if (touch->cancelledInView_) continue;
        touch->cancelledInView_ = true;
        // Held deliveries are dropped. A view that never got the began hears nothing at all, while
        // one that got it and no end yet is sent a cancel.
        touch->beganPending_ = touch->endPending_ = false;
        if (touch->beganDelivered_ && !touch->endDelivered_) cancelQueue_.push_back(touch);
    }
}

void UIGestureEnvironment::recognizerDetached(UIGestureRecognizer& recognizer) {
    // Owns the recognizer through the calls below and serves as the key for finding it in the
    // touches' weak lists.
    auto keep = recognizer.shared_from_this();
    if (isActive(recognizer.state_)) {
        recognizer.state_ = S::Cancelled;
        queueActions(recognizer);
    } else if (recognizer.state_ == S::Possible) {
        fail(recognizer);
    }
    for (const auto& touch : recognizer.touches_) {
        // The link runs both ways, so the recognizer is taken out of its touches before its own
        // list is emptied.
        std::erase_if(touch->recognizers_, [&](const auto& weak) { return weak.lock() == keep; });
    }
    recognizer.touches_.clear();
    if (!delivering_) process(); // else the clean-up after the event resets it
}

bool UIGestureEnvironment::undecidedDelayer(const UITouch& touch, bool forBegan) const {
    for (const auto& weak : touch.recognizers_) {
        auto recognizer = weak.lock();
        // Possible includes a recognizer that waits for another to fail, so it goes on holding
        // touches back. Once it has begun or failed it no longer does.
        if (!recognizer || !recognizer->enabled_ || recognizer->state_ != S::Possible) continue;
        if (forBegan ? recognizer->delaysTouchesBegan_ : recognizer->delaysTouchesEnded_) return true;
    }
    return false;
}

void UIGestureEnvironment::deliver(const UITouchSet& touches, int phase, UIEvent* event) {
    // One call per view and phase: three touches, two in one view and one in another, make two
    // calls. The groups own their views while the handlers run.
    std::vector<std::pair<std::shared_ptr<UIView>, UITouchSet>> groups;
    for (const auto& touch : touches) {
        if (!touch->view()) continue;
        auto it = std::find_if(groups.begin(), groups.end(),
                               [&](const auto& g) { return g.first == touch->view(); });
        if (it == groups.end())
            groups.push_back({touch->view(), {touch}});
        else
            it->second.push_back(touch);
        // All flags are set before the first handler runs, so code that re-enters from a handler
        // sees these touches as already delivered.
        if (phase == BeganPhase)
            touch->beganDelivered_ = true;
        else if (phase == EndedPhase || phase == CancelledPhase)
            touch->endDelivered_ = true;
    }
    for (const auto& [view, set] : groups) {
        switch (phase) {
        case BeganPhase:
            view->touchesBegan(set, event);
            break;
        case MovedPhase:
            view->touchesMoved(set, event);
            break;
        case EndedPhase:
            view->touchesEnded(set, event);
            break;
        case CancelledPhase:
            view->touchesCancelled(set, event);
            break;
        }
    }
}

void UIGestureEnvironment::flushHeldTouches() {
    // Handlers called from here may change held_, so the loop walks a copy and erases from the
    // original.
    const auto held = held_;
    for (const auto& touch : held) {
        if (touch->cancelledInView_) {
            std::erase(held_, touch);
            continue;
        }
        // The began goes first and the end is looked at only afterwards, so both may leave in one
        // pass but not in reverse. The events carry the time of release, not the time the finger
        // moved.
        if (touch->beganPending_ && !undecidedDelayer(*touch, true)) {
            touch->beganPending_ = false;
            UIEvent event(UIEventType::Touches, RunLoop::main().now(), {touch});
            deliver({touch}, BeganPhase, &event);
        }
        if (!touch->beganPending_ && touch->endPending_ && !undecidedDelayer(*touch, false)) {
            touch->endPending_ = false;
            // Checked again because the began handler just called may have led to a cancellation.
            if (touch->beganDelivered_ && !touch->endDelivered_ && !touch->cancelledInView_) {
                UIEvent event(UIEventType::Touches, RunLoop::main().now(), {touch});
                deliver({touch}, touch->phase() == UITouchPhase::Cancelled ? CancelledPhase : EndedPhase,
                        &event);
            }
        }
        if (!touch->beganPending_ && !touch->endPending_) std::erase(held_, touch);
    }
}

void UIGestureEnvironment::process() {
    // An action or handler that leads back here returns at once; the loop already running picks up
    // what it queued.
    if (processing_) return;
    processing_ = true;
    while (!cancelQueue_.empty() || !actionQueue_.empty()) {
        // Cancellations go before actions, so a view has heard that its touches are gone when the
        // recognizer's target runs. The swap lets handlers queue more without touching the set
        // being delivered.
        if (!cancelQueue_.empty()) {
            UITouchSet cancelled;
            cancelled.swap(cancelQueue_);
            UIEvent event(UIEventType::Touches, RunLoop::main().now(), cancelled);
            deliver(cancelled, CancelledPhase, &event);
            continue;
        }
        auto recognizer = actionQueue_.front();
        actionQueue_.erase(actionQueue_.begin());
        // The state may have moved on since the entry was queued; a recognizer that has since
        // failed or been reset sends nothing.
        if (recognizer->state_ != S::Possible && recognizer->state_ != S::Failed) recognizer->sendActions();
    }
    processing_ = false;
    // During an event only held touches are released; resetting recognizers waits for cleanUp. As
    // this precedes viewsSeeTouches, a began released now reaches the view before the same event's
    // move.
    if (delivering_)
        flushHeldTouches();
    else
        settle();
}

void UIGestureEnvironment::sendEvent(UIEvent& event) {
    // Keeps the window alive for the whole event, since a handler may drop the last other
    // reference.
    auto keepWindow = window_.weak_from_this().lock();
    ++delivering_;
    attachNewTouches(event, std::weak_ptr<UIWindow>(std::static_pointer_cast<UIWindow>(keepWindow)));
    recognizersSeeTouches(event);
    process();
    viewsSeeTouches(event);
    // Lowered before cleanUp so that its call to process can go on to settle. Being a count, it
    // stays above zero when an event is sent from inside another.
    --delivering_;
    cleanUp(event);
}

// New touches go to the recognizers of their view and of the view's superviews.
void UIGestureEnvironment::attachNewTouches(const UIEvent& event, const std::weak_ptr<UIWindow>& window) {
    for (const auto& touch : event.allTouches()) {
        // A touch that already has recognizers is not attached twice if it appears as Began again.
        if (touch->phase() != UITouchPhase::Began || !touch->recognizers_.empty()) continue;
        for (auto view = touch->view(); view; view = view->superview()) {
            const auto recognizers = view->gestureRecognizers();
            for (const auto& recognizer : recognizers) {
                if (!recognizer->enabled_ || recognizer->deferredState_) continue;
                // A running gesture may take further fingers; one that has ended, been cancelled
                // or failed takes none until it is reset.
                if (recognizer->state_ != S::Possible && !isActive(recognizer->state_)) continue;
                if (auto d = recognizer->delegate();
                    d && !d->gestureRecognizerShouldReceiveTouch(*recognizer, *touch))
                    continue;
                // Four records belong together: the touch's weak link, the recognizer's own list,
                // the window that makes setState come through these rules, and the tracked list
                // that the rules search.
                touch->recognizers_.push_back(recognizer);
                recognizer->touches_.push_back(touch);
                recognizer->window_ = window;
                track(recognizer);
            }
            if (view.get() == &window_) break;
        }
    }
}

// The recognizers see the touches before the views do.
void UIGestureEnvironment::recognizersSeeTouches(UIEvent& event) {
    // Collected in full before any is fed, because a recognizer may drop touches while it handles
    // them. One following several changed touches is fed once.
    std::vector<std::shared_ptr<UIGestureRecognizer>> recognizers;
    for (const auto& touch : event.allTouches()) {
        if (touch->phase() == UITouchPhase::Stationary) continue;
        for (const auto& weak : touch->recognizers_) {
            auto recognizer = weak.lock();
            if (recognizer &&
                std::find(recognizers.begin(), recognizers.end(), recognizer) == recognizers.end())
                recognizers.push_back(recognizer);
        }
    }
    for (const auto& recognizer : recognizers)
        feedRecognizer(*recognizer, event);
}

void UIGestureEnvironment::feedRecognizer(UIGestureRecognizer& recognizer, UIEvent& event) {
    UITouchSet byPhase[4];
    for (const auto& touch : recognizer.touches_) {
        // A recognizer can hold touches that are not part of this event.
        if (std::find(event.allTouches().begin(), event.allTouches().end(), touch) ==
            event.allTouches().end())
            continue;
        switch (touch->phase()) {
        case UITouchPhase::Began:
            byPhase[BeganPhase].push_back(touch);
            break;
        case UITouchPhase::Moved:
            byPhase[MovedPhase].push_back(touch);
            break;
        case UITouchPhase::Ended:
            byPhase[EndedPhase].push_back(touch);
            break;
        case UITouchPhase::Cancelled:
            byPhase[CancelledPhase].push_back(touch);
            break;
        case UITouchPhase::Stationary:
            break;
        }
    }
    // Asked again before each phase, as the previous call may have changed the answer: a
    // recognizer that fails in touchesBegan gets no touchesMoved.
    auto listening = [&] {
        return recognizer.enabled_ && !recognizer.deferredState_ &&
               (recognizer.state_ == S::Possible || isActive(recognizer.state_));
    };
    if (!byPhase[BeganPhase].empty() && listening()) recognizer.touchesBegan(byPhase[BeganPhase], &event);
    if (!byPhase[MovedPhase].empty() && listening()) recognizer.touchesMoved(byPhase[MovedPhase], &event);
    if (!byPhase[EndedPhase].empty() && listening()) recognizer.touchesEnded(byPhase[EndedPhase], &event);
    if (!byPhase[CancelledPhase].empty() && listening())
        recognizer.touchesCancelled(byPhase[CancelledPhase], &event);
    // Kept for locationInView once the fingers are gone. Lifted touches still count here: x
    // positions 10 and 30 give 40 / 2 = 20. With no touches the old value stays, which also avoids
    // dividing by zero.
    if (!recognizer.touches_.empty()) {
        CGPoint sum{};
        for (const auto& touch : recognizer.touches_) {
            sum.x += touch->locationInWindow().x;
            sum.y += touch->locationInWindow().y;
        }
        const double n = double(recognizer.touches_.size());
        recognizer.lastCentroid_ = {sum.x / n, sum.y / n};
    }
}

// Then the views, unless a recognizer took the touch or holds it back.
void UIGestureEnvironment::viewsSeeTouches(UIEvent& event) {
    UITouchSet byPhase[4];
    for (const auto& touch : event.allTouches()) {
        if (touch->ignoredByView_ || !touch->view()) continue;
        switch (touch->phase()) {
        case UITouchPhase::Began:
            if (touch->cancelledInView_) break;
            if (viewBusyWithAnother(*touch, byPhase[BeganPhase])) {
                // The mark stays on the touch, so its later moves and its end are kept from the
                // view too.
                touch->ignoredByView_ = true;
                break;
            }
            if (undecidedDelayer(*touch, true)) {
                touch->beganPending_ = true;
                held_.push_back(touch);
                break;
            }
            byPhase[BeganPhase].push_back(touch);
            break;
        case UITouchPhase::Moved:
            // Moves are dropped, not queued, while the began is held back.
            if (!touch->cancelledInView_ && !touch->beganPending_ && touch->beganDelivered_)
                byPhase[MovedPhase].push_back(touch);
            break;
        case UITouchPhase::Ended:
            if (touch->cancelledInView_) break;
            // A held began holds the end as well, even if no recognizer delays ends; otherwise the
            // view would get an end without its began.
            if (touch->beganPending_ || (touch->beganDelivered_ && undecidedDelayer(*touch, false))) {
                touch->endPending_ = true;
                if (std::find(held_.begin(), held_.end(), touch) == held_.end()) held_.push_back(touch);
                break;
            }
            if (touch->beganDelivered_) byPhase[EndedPhase].push_back(touch);
            break;
        case UITouchPhase::Cancelled:
            // A cancelled touch has nothing left to hold. If its began was never delivered the
            // view hears nothing, and flushHeldTouches removes the entry.
            touch->beganPending_ = touch->endPending_ = false;
            if (!touch->cancelledInView_ && touch->beganDelivered_ && !touch->endDelivered_)
                byPhase[CancelledPhase].push_back(touch);
            break;
        case UITouchPhase::Stationary:
            break;
        }
    }
    for (int phase = BeganPhase; phase <= CancelledPhase; ++phase) {
        if (!byPhase[phase].empty()) deliver(byPhase[phase], phase, &event);
    }
}

// A view that takes one touch at a time ignores a new one while another touch of it is down.
bool UIGestureEnvironment::viewBusyWithAnother(const UITouch& touch, const UITouchSet& beganNow) const {
    const auto& view = touch.view();
    if (view->isMultipleTouchEnabled()) return false;
    for (const auto& other : window_.activeTouches()) {
        if (other.get() != &touch && other->view() == view && other->beganDelivered_ && !other->endDelivered_)
            return true;
    }
    // Touches that begin in this same event are not marked delivered yet, so the flags above miss
    // them. When two fingers land together, the second is turned away here.
    for (const auto& other : beganNow) {
        if (other->view() == view) return true;
    }
    return false;
}

void UIGestureEnvironment::cleanUp(UIEvent&) {
    // Lifted touches leave their recognizers; a recognizer left without touches settles.
    const auto tracked = tracked_;
    for (const auto& recognizer : tracked) {
        std::erase_if(recognizer->touches_, [](const auto& touch) { return isLifted(*touch); });
        if (!recognizer->touches_.empty()) continue;
        // Its fingers are gone but it reported no end, so the gesture is closed as cancelled and
        // its targets are told.
        if (isActive(recognizer->state_)) {
            recognizer->state_ = S::Cancelled;
            queueActions(*recognizer);
        } else if (recognizer->state_ == S::Possible && !recognizer->deferredState_ &&
                   !(recognizer->enabled_ && recognizer->awaitsMoreTouches())) {
            fail(*recognizer);
        }
    }
    process();
}

void UIGestureEnvironment::settle() {
    // A recognizer that has ended, been cancelled or failed starts again once its fingers have lifted.
    if (processing_) return;
    const auto tracked = tracked_;
    for (const auto& recognizer : tracked) {
        // While a finger is still down a finished recognizer keeps its state, so it cannot start
        // again halfway through the same touch.
        if (!recognizer->touches_.empty() || !isTerminal(recognizer->state_)) continue;
        recognizer->reset();
        std::erase(tracked_, recognizer);
    }
    flushHeldTouches();
}
