#pragma once
// What the Core Graphics painting views tell their host. Every notice is optional.

class TavikColorBaseView;

class TavikColorBaseViewDelegate {
public:
    virtual ~TavikColorBaseViewDelegate() = default;
    // canForward (forward YES) or canBackward (forward NO) changed to `value`.
    virtual void tavikColorBaseView(TavikColorBaseView& view, bool forward, bool value) {
        (void)view, (void)forward, (void)value;
    }
    virtual void tavikColorBaseViewTouchesBegan(TavikColorBaseView& view) { (void)view; }
    virtual void tavikColorBaseViewTouchesEnded(TavikColorBaseView& view) { (void)view; }
    // The colour-splash view has redrawn after an undo (forward YES).
    virtual void tavikColorBaseViewDidFinished(TavikColorBaseView& view, bool forward) {
        (void)view, (void)forward;
    }
};
