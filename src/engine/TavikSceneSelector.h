#pragma once
// A scene operation as a tap target's handler: it takes nothing, the tapped node, or the node and the tap
// point in scene coordinates. It belongs to one scene class; a scene of another class does not implement
// it. The marker stands for "no handler".

#include <functional>
#include <memory>
#include <string>

#include "platform/graphics/Geometry.h"

class SKNode;
class TavikScene;

class TavikSceneSelector {
public:
    using Node = std::shared_ptr<SKNode>;

    // An empty selector: no scene implements it.
    TavikSceneSelector() = default;
    template <class S>
    TavikSceneSelector(void (S::*method)(), std::string name = "operation")
        : arguments_(0), name_(std::move(name)), call_([method](TavikScene& scene, const Node&, CGPoint) {
              auto* s = dynamic_cast<S*>(&scene);
              if (s) (s->*method)();
              return s != nullptr;
          }) {}
    template <class S>
    TavikSceneSelector(void (S::*method)(const Node&), std::string name = "operation:")
        : arguments_(1), name_(std::move(name)),
          call_([method](TavikScene& scene, const Node& node, CGPoint) {
              auto* s = dynamic_cast<S*>(&scene);
              if (s) (s->*method)(node);
              return s != nullptr;
          }) {}
    template <class S>
    TavikSceneSelector(void (S::*method)(const Node&, CGPoint), std::string name = "operation:at:")
        : arguments_(2), name_(std::move(name)),
          call_([method](TavikScene& scene, const Node& node, CGPoint point) {
              auto* s = dynamic_cast<S*>(&scene);
              if (s) (s->*method)(node, point);
              return s != nullptr;
          }) {}

    // The no-handler marker (the scene's emptySeclector).
    static TavikSceneSelector marker();
    bool isMarker() const { return marker_; }

    // Arguments the operation takes besides the receiver: 0, 1 or 2.
    int numberOfArguments() const { return arguments_; }
    const std::string& name() const { return name_; }
    // Calls the operation on the scene; false when the scene does not implement it.
    bool invoke(TavikScene& scene, const Node& node, CGPoint point) const {
        return call_ ? call_(scene, node, point) : false;
    }

private:
    using Call = std::function<bool(TavikScene&, const Node&, CGPoint)>;

    int arguments_ = 0;
    std::string name_ = "(null)";
    Call call_;
    bool marker_ = false;
};
