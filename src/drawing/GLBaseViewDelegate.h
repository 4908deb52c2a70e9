#pragma once
// What a brush canvas reports to its owner. Every method is optional: a message method that answers false
// is taken as not implemented, and the canvas logs the error line that names it. The undo/redo one is asked
// about first (respondsToDidChangedForward), since the canvas needs it even when nothing changed.

class GLBaseView;

class GLBaseViewDelegate {
public:
    virtual ~GLBaseViewDelegate() = default;
    virtual bool glBaseViewTapped(GLBaseView& view) {
        (void)view;
        return false;
    }
    virtual bool glBaseViewTouchesBegan(GLBaseView& view) {
        (void)view;
        return false;
    }
    virtual bool glBaseViewTouchesEnded(GLBaseView& view) {
        (void)view;
        return false;
    }
    virtual bool respondsToDidChangedForward() const { return false; }
    // `forward` true: redo became available (enable) or not; false: undo.
    virtual void glBaseViewDidChangedForward(GLBaseView& view, bool forward, bool enable) {
        (void)view, (void)forward, (void)enable;
    }
};
