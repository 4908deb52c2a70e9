#pragma once
// What the host controller tells the scene that registered with it last.

class TavikSceneDelegate {
public:
    virtual ~TavikSceneDelegate() = default;
    virtual void sceneWillAppear() {}
    virtual void sceneDidAppear() {}
};
