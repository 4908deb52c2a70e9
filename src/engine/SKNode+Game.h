#pragma once
// Placing nodes from layout records, and calling a target's operation for a touched node.
//
// A layout rectangle has its origin at the top left with y down, in the points of the node that will hold
// the element; SpriteKit places a node by its anchor in its parent with y up. nodePosition is the one
// conversion between the two. Parents are expected to be neither rotated nor scaled.

#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <typeindex>
#include <typeinfo>

#include "platform/graphics/Geometry.h"

class SKNode;

// An operation of some class, as a selector names it: it takes nothing, the node, or the node and a point.
class SKSelector {
public:
    using Node = std::shared_ptr<SKNode>;

    SKSelector() = default;
    template <class T>
    SKSelector(void (T::*method)(), std::string name = "operation")
        : SKSelector(typeid(T), 2, std::move(name),
                     [method](void* target, const Node&, CGPoint) { (static_cast<T*>(target)->*method)(); }) {
    }
    template <class T>
    SKSelector(void (T::*method)(const Node&), std::string name = "operation:")
        : SKSelector(typeid(T), 3, std::move(name), [method](void* target, const Node& node, CGPoint) {
              (static_cast<T*>(target)->*method)(node);
          }) {}
    template <class T>
    SKSelector(void (T::*method)(const Node&, CGPoint), std::string name = "operation:at:")
        : SKSelector(typeid(T), 4, std::move(name), [method](void* target, const Node& node, CGPoint point) {
              (static_cast<T*>(target)->*method)(node, point);
          }) {}

    explicit operator bool() const { return static_cast<bool>(call_); }
    // The arguments of the method signature, the two hidden ones (receiver and selector) included: 2, 3 or 4.
    int numberOfArguments() const { return arguments_; }
    const std::string& name() const { return name_; }
    // The class whose operation this is.
    std::type_index targetClass() const { return targetClass_; }
    // Calls the operation on an object of targetClass().
    void invoke(void* target, const Node& node, CGPoint point) const {
        if (call_) call_(target, node, point);
    }

private:
    using Call = std::function<void(void*, const Node&, CGPoint)>;
    SKSelector(const std::type_info& cls, int arguments, std::string name, Call call)
        : targetClass_(cls), arguments_(arguments), name_(std::move(name)), call_(std::move(call)) {}

    std::type_index targetClass_ = typeid(void);
    int arguments_ = 0;
    std::string name_;
    Call call_;
};

// A target object held weakly, seen as one class.
class SKTarget {
public:
    SKTarget() = default;
    template <class T>
    SKTarget(const std::shared_ptr<T>& object)
        : object_(std::static_pointer_cast<void>(std::const_pointer_cast<std::remove_const_t<T>>(object))),
          targetClass_(typeid(T)), description_(typeid(T).name()), empty_(object == nullptr) {}

    // nullptr once the object has gone (or when there never was one).
    std::shared_ptr<void> lock() const { return object_.lock(); }
    bool empty() const { return empty_; }
    std::type_index targetClass() const { return targetClass_; }
    const std::string& description() const { return description_; }

private:
    std::weak_ptr<void> object_;
    std::type_index targetClass_ = typeid(void);
    std::string description_ = "(null)";
    bool empty_ = true;
};

namespace SKNodeGame {

// The node's position for a layout rectangle in the parent, the parent's height being `parentHeight`.
CGPoint nodePosition(const SKNode& node, CGRect rect, const SKNode& parent, CGFloat parentHeight);
// The same with the parent's frame height.
CGPoint nodePosition(const SKNode& node, CGRect rect, const SKNode& parent);
// The point corrected for the node's anchor (added) and the parent's anchor (taken off); nodes without an
// anchor point (labels, shapes, plain nodes) count for nothing.
CGPoint adjustPosition(CGPoint point, const SKNode& node, const SKNode& parent);

// Calls the selector on the target with the node and the point, as far as it takes them. A target of
// another class than the selector's logs "invalid selector for target = ..." and calls nothing; a target
// that has gone away, or an empty selector, calls nothing.
void run(const SKSelector& selector, const SKTarget& target, const std::shared_ptr<SKNode>& node,
         CGPoint point);

} // namespace SKNodeGame
