#pragma once
// What the decorate controller reports: a tap (also when a pan starts), and the start and end of editing.
// All optional.

class PSDecoratePhotoController;

class PSDecoratePhotoControllerDelegate {
public:
    virtual ~PSDecoratePhotoControllerDelegate() = default;
    virtual void photoControllerDidTapped(PSDecoratePhotoController& controller) { (void)controller; }
    virtual void photoControllerDidStartEdit(PSDecoratePhotoController& controller) { (void)controller; }
    virtual void photoControllerDidEndEdit(PSDecoratePhotoController& controller) { (void)controller; }
};
