/*
 * Implements the node tree: ownership, search by name, geometry, actions, physics body links and
 * touch forwarding. Parents own their children through shared pointers and children point back
 * weakly, so upward walks lock each parent as they go. Geometry is built from each node's
 * transform into its parent, chained up to the root, whose own transform is left out. Actions are
 * queued on the node and progress only when evaluateActions runs; removal during such a pass just
 * marks entries, which are erased once the outermost pass ends.
 */
#include "platform/sprite/SKNode.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Log.h"
#include "platform/sprite/SKAction.h"
#include "platform/sprite/SKActionInstance.h"
#include "platform/sprite/SKCropNode.h"
#include "platform/sprite/SKDrawList.h"
#include "platform/sprite/SKPhysicsBody.h"
#include "platform/sprite/SKScene.h"

// One run of an action on this node. Entries are shared so that a pass can hold one while the list
// grows under it. The removed flag covers both cancelled and finished runs, and started tells
// whether the first update has taken place.
struct SKNode::RunningAction {
    std::shared_ptr<SKAction> action;
    std::string key;
    std::function<void()> completion;
    std::unique_ptr<SKActionInstance> instance;
    bool started = false;
    bool removed = false;
};

namespace {
// Matches the whole text, case-sensitively, with * standing for any run of characters, including
// none. For "en*y" against "enemy" the star is tried against "emy", "my" and "y", and the last try
// succeeds.
bool globMatch(const char* pattern, const char* text) {
    if (*pattern == '\0') {
        return *text == '\0';
    }
    if (*pattern == '*') {
        for (const char* t = text;; ++t) {
            if (globMatch(pattern + 1, t)) {
                return true;
            }
            // The end of the text is itself tried before giving up, which is what lets "a*" match
            // "a".
            if (*t == '\0') {
                return false;
            }
        }
    }
    return *text != '\0' && *pattern == *text && globMatch(pattern + 1, text + 1);
}

// Splits at slashes and drops empty segments, so "/a//b/" gives "a" and "b", and a lone "/" gives
// nothing.
std::vector<std::string> splitPath(const std::string& path) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start <= path.size()) {
        const std::size_t slash = path.find('/', start);
        const std::size_t end = slash == std::string::npos ? path.size() : slash;
        if (end > start) {
            parts.push_back(path.substr(start, end - start));
        }
        if (slash == std::string::npos) {
            break;
        }
        start = slash + 1;
    }
    return parts;
}

// Walks the path segments below `node`; returns false once the block asked to stop.
bool matchPath(const std::shared_ptr<SKNode>& node, const std::vector<std::string>& parts, std::size_t index,
               const std::function<void(const std::shared_ptr<SKNode>&, bool*)>& block) {
    // Each segment matches exactly one level of the tree, starting with the children, so the start
    // node itself is not a candidate. Callers must pass at least one segment, since parts[index]
    // is read unchecked.
    for (const auto& child : node->children()) {
        if (!globMatch(parts[index].c_str(), child->name().c_str())) {
            continue;
        }
        if (index + 1 == parts.size()) {
            bool stop = false;
            block(child, &stop);
            if (stop) {
                return false;
            }
        } else if (!matchPath(child, parts, index + 1, block)) {
            return false;
        }
    }
    return true;
}

// Tries the path below this node and then below each descendant, parents first. As the path has a
// fixed length, a node can match from just one starting point and is not reported twice. A stop
// request unwinds the whole recursion through the false result.
bool matchAnywhere(const std::shared_ptr<SKNode>& node, const std::vector<std::string>& parts,
                   const std::function<void(const std::shared_ptr<SKNode>&, bool*)>& block) {
    if (!matchPath(node, parts, 0, block)) {
        return false;
    }
    for (const auto& child : node->children()) {
        if (!matchAnywhere(child, parts, block)) {
            return false;
        }
    }
    return true;
}
} // namespace

SKNode::SKNode() = default;

SKNode::~SKNode() = default;

std::shared_ptr<SKNode> SKNode::node() {
    return std::make_shared<SKNode>();
}

void SKNode::addChild(const std::shared_ptr<SKNode>& node) {
    insertChild(node, children_.size());
}

// Makes all the checks for adding a child; a refused node is logged and the tree stays as it was.
// An index past the end is clamped, so 10 with three children appends at 3.
void SKNode::insertChild(const std::shared_ptr<SKNode>& node, std::size_t index) {
    if (!node) {
        TLOG_ERROR("Attempted to add a nil node...");
        return;
    }
    // A node is not moved implicitly: it must be removed from its old parent first.
    if (node->parent()) {
        TLOG_ERROR("Attempted to add a SKNode which already has a parent: {}", node->name());
        return;
    }
    // Also catches adding a node to itself. A cycle would make the upward walks endless and keep
    // its nodes alive through their shared pointers.
    if (inParentHierarchy(*node)) {
        TLOG_ERROR("Attempted to add a SKNode to its own subtree: {}", node->name());
        return;
    }
    // The child's parent link is taken from this shared ownership; without it the child would sit
    // in the list with an empty link. A constructor therefore cannot add children, as no shared
    // pointer owns the node yet.
    if (weak_from_this().expired()) {
        TLOG_ERROR("A node must be owned by a shared pointer to take children...");
        return;
    }
    attachChild(node, std::min(index, children_.size()));
}

// Links both directions without checking anything; the index must not exceed the number of
// children.
void SKNode::attachChild(const std::shared_ptr<SKNode>& node, std::size_t index) {
    node->parent_ = weak_from_this();
    children_.insert(children_.begin() + std::ptrdiff_t(index), node);
}

// Clears the parent link first, then removes the node from the parent's list. Without a parent it
// does nothing more.
void SKNode::detachFromParent() {
    auto parent = parent_.lock();
    parent_.reset();
    if (!parent) {
        return;
    }
    auto& siblings = parent->children_;
    auto it =
        std::find_if(siblings.begin(), siblings.end(), [this](const auto& c) { return c.get() == this; });
    if (it != siblings.end()) {
        // Keep this node alive past the erase: the parent may hold its last reference.
        auto self = std::move(*it);
        siblings.erase(it);
    }
}

void SKNode::removeFromParent() {
    detachFromParent();
}

void SKNode::removeAllChildren() {
    // The list is taken over first, so this node already has no children when the old ones are
    // unlinked and released.
    auto children = std::move(children_);
    children_.clear();
    for (const auto& child : children) {
        child->parent_.reset();
    }
}

void SKNode::removeChildrenInArray(const std::vector<std::shared_ptr<SKNode>>& nodes) {
    for (const auto& node : nodes) {
        // Null entries and nodes with another parent are skipped.
        if (node && node->parent().get() == this) {
            node->detachFromParent();
        }
    }
}

// Finds the topmost ancestor, or the node itself, and returns it if it is a scene; otherwise the
// result is null. The holder keeps the current ancestor alive while a raw pointer refers to it.
std::shared_ptr<SKScene> SKNode::scene() const {
    const SKNode* top = this;
    std::shared_ptr<SKNode> holder;
    while (auto p = top->parent_.lock()) {
        holder = std::move(p);
        top = holder.get();
    }
    if (!dynamic_cast<const SKScene*>(top)) {
        return nullptr;
    }
    return std::static_pointer_cast<SKScene>(std::const_pointer_cast<SKNode>(top->weak_from_this().lock()));
}

// A node counts as part of its own hierarchy, which insertChild relies on to refuse adding a node
// to itself.
bool SKNode::inParentHierarchy(const SKNode& parent) const {
    const SKNode* node = this;
    std::shared_ptr<SKNode> holder;
    while (node) {
        if (node == &parent) {
            return true;
        }
        holder = node->parent_.lock();
        node = holder.get();
    }
    return false;
}

// Calls the block for matches in tree order until it sets its flag. "hud/score" starts at this
// node's children, "/hud/score" at the root's children, and "//score" looks at every level below
// the root. An empty name, an empty block or a node without a shared owner finds nothing.
void SKNode::enumerateChildNodesWithName(
    const std::string& name, const std::function<void(const std::shared_ptr<SKNode>&, bool*)>& block) const {
    if (name.empty() || !block) {
        return;
    }
    auto self = std::const_pointer_cast<SKNode>(weak_from_this().lock());
    if (!self) {
        return;
    }
    // Must be tested before the single slash, since splitPath drops empty segments and "//score"
    // would otherwise search just the root's children.
    if (name.rfind("//", 0) == 0) {
        std::shared_ptr<SKNode> root = self;
        while (auto p = root->parent()) {
            root = p;
        }
        auto parts = splitPath(name.substr(2));
        if (!parts.empty()) {
            matchAnywhere(root, parts, block);
        }
        return;
    }
    std::shared_ptr<SKNode> start = self;
    if (name[0] == '/') {
        while (auto p = start->parent()) {
            start = p;
        }
    }
    auto parts = splitPath(name);
    if (!parts.empty()) {
        matchPath(start, parts, 0, block);
    }
}

// Stops at the first match in tree order; null when there is none.
std::shared_ptr<SKNode> SKNode::childNodeWithName(const std::string& name) const {
    std::shared_ptr<SKNode> found;
    enumerateChildNodesWithName(name, [&](const std::shared_ptr<SKNode>& node, bool* stop) {
        found = node;
        *stop = true;
    });
    return found;
}

std::vector<std::shared_ptr<SKNode>> SKNode::objectForKeyedSubscript(const std::string& name) const {
    std::vector<std::shared_ptr<SKNode>> found;
    enumerateChildNodesWithName(name,
                                [&](const std::shared_ptr<SKNode>& node, bool*) { found.push_back(node); });
    return found;
}

CGRect SKNode::contentRect() const {
    return CGRectNull;
}

// In the parent's space. A node without content gives an empty rectangle at its position; for a
// rotated node the result is the upright box around its content.
CGRect SKNode::frame() const {
    const CGRect content = contentRect();
    if (CGRectIsNull(content)) {
        return CGRect{position_, CGSizeZero};
    }
    return CGRectApplyAffineTransform(content, nodeToParentTransform());
}

namespace {
// Joins the node's content with that of all descendants, in the node's own space; each child's
// result is first mapped through that child's transform. Content from 0 to 10 and an equal child
// moved by 20 along x give 0 to 30. Hidden nodes count too, and null means there is no content
// anywhere.
CGRect localAccumulatedFrame(const SKNode& node) {
    CGRect result = node.contentRect();
    for (const auto& child : node.children()) {
        CGRect childRect = localAccumulatedFrame(*child);
        if (CGRectIsNull(childRect)) {
            continue;
        }
        childRect = CGRectApplyAffineTransform(childRect, child->nodeToParentTransform());
        result = CGRectIsNull(result) ? childRect : CGRectUnion(result, childRect);
    }
    return result;
}
} // namespace

CGRect SKNode::calculateAccumulatedFrame() const {
    const CGRect local = localAccumulatedFrame(*this);
    if (CGRectIsNull(local)) {
        return CGRect{position_, CGSizeZero};
    }
    return CGRectApplyAffineTransform(local, nodeToParentTransform());
}

// The point is in the parent's space, like the frame it is tested against. Being a box test, it
// also accepts gaps between children.
bool SKNode::containsPoint(CGPoint point) const {
    return CGRectContainsPoint(calculateAccumulatedFrame(), point);
}

// The point is in this node's space. Results run from back to front in draw order, leaving out
// this node and hidden subtrees.
std::vector<std::shared_ptr<SKNode>> SKNode::nodesAtPoint(CGPoint point) const {
    std::vector<std::shared_ptr<SKNode>> found;
    auto self = std::const_pointer_cast<SKNode>(weak_from_this().lock());
    if (!self) {
        return found;
    }
    const auto items = SKDrawList::collect(self);
    // Starts at 1 because the first item is this node itself.
    for (std::size_t i = 1; i < items.size(); ++i) {
        const SKDrawItem& item = items[i];
        const CGPoint local = CGPointApplyAffineTransform(point, CGAffineTransformInvert(item.transform));
        if (item.cropEnd > 0) {
            // Members of a crop node outside its mask are not there to be hit.
            const auto* crop = static_cast<const SKCropNode*>(item.node.get());
            if (crop->maskNode() &&
                !CGRectContainsPoint(crop->maskNode()->calculateAccumulatedFrame(), local)) {
                // Skips the whole group: with cropEnd 6, i becomes 5 and the loop's increment
                // continues at 6.
                i = item.cropEnd - 1;
                continue;
            }
        }
        const CGRect content = item.node->contentRect();
        if (!CGRectIsNull(content) && CGRectContainsPoint(content, local)) {
            found.push_back(item.node);
        }
    }
    return found;
}

// The last hit is the one drawn on top; with no hit the node returns itself.
std::shared_ptr<SKNode> SKNode::nodeAtPoint(CGPoint point) {
    auto found = nodesAtPoint(point);
    if (found.empty()) {
        return shared_from_this();
    }
    return found.back();
}

// Scales, then rotates, then translates. With xScale 2, a quarter turn and position (5, 5), the
// point (1, 0) becomes (2, 0), then (0, 2), and ends at (5, 7).
CGAffineTransform SKNode::nodeToParentTransform() const {
    const CGFloat c = std::cos(zRotation_);
    const CGFloat s = std::sin(zRotation_);
    return CGAffineTransformMake(xScale_ * c, xScale_ * s, -yScale_ * s, yScale_ * c, position_.x,
                                 position_.y);
}

CGAffineTransform SKNode::nodeToRootTransform() const {
    CGAffineTransform t = CGAffineTransformIdentity;
    const SKNode* node = this;
    std::shared_ptr<SKNode> holder;
    while (true) {
        holder = node->parent_.lock();
        if (!holder) {
            break; // the root's own transform does not apply to its space
        }
        // The first argument of the concatenation applies first, so the chain grows outward from
        // this node to the root.
        t = CGAffineTransformConcat(t, node->nodeToParentTransform());
        node = holder.get();
    }
    return t;
}

// Goes through the root's space, so both nodes must belong to the same tree for the result to mean
// anything.
CGPoint SKNode::convertPointToNode(CGPoint point, const SKNode& node) const {
    const CGPoint inRoot = CGPointApplyAffineTransform(point, nodeToRootTransform());
    return CGPointApplyAffineTransform(inRoot, CGAffineTransformInvert(node.nodeToRootTransform()));
}

CGPoint SKNode::convertPointFromNode(CGPoint point, const SKNode& node) const {
    return node.convertPointToNode(point, *this);
}

// Multiplies up to and including the root: 0.5 under a parent of 0.5 gives 0.25 below an opaque
// root.
CGFloat SKNode::accumulatedAlpha() const {
    CGFloat alpha = alpha_;
    for (auto p = parent(); p; p = p->parent()) {
        alpha *= p->alpha_;
    }
    return alpha;
}

// Leaves out the root's own z, as the draw list does: 3 under 2 under a root at 10 gives 5.
CGFloat SKNode::globalZPosition() const {
    CGFloat z = 0;
    const SKNode* node = this;
    std::shared_ptr<SKNode> holder;
    while (true) {
        holder = node->parent_.lock();
        if (!holder) {
            break;
        }
        z += node->zPosition_;
        node = holder.get();
    }
    return z;
}

bool SKNode::isHiddenInTree() const {
    if (hidden_) {
        return true;
    }
    for (auto p = parent(); p; p = p->parent()) {
        if (p->hidden_) {
            return true;
        }
    }
    return false;
}

// Only queues the run; nothing happens until evaluateActions reaches it. A null action is logged
// and ignored.
void SKNode::addRunningAction(const std::shared_ptr<SKAction>& action, std::string key,
                              std::function<void()> completion) {
    if (!action) {
        TLOG_ERROR("SKNode: runAction with a nil action...");
        return;
    }
    auto entry = std::make_shared<RunningAction>();
    entry->action = action;
    entry->key = std::move(key);
    entry->completion = std::move(completion);
    entry->instance = std::make_unique<SKActionInstance>(action);
    actions_.push_back(std::move(entry));
}

void SKNode::runAction(const std::shared_ptr<SKAction>& action) {
    addRunningAction(action, {}, nullptr);
}

// A run already using the key is cancelled first, and its completion is not called. An empty key
// replaces nothing.
void SKNode::runAction(const std::shared_ptr<SKAction>& action, const std::string& key) {
    if (!key.empty()) {
        removeActionForKey(key);
    }
    addRunningAction(action, key, nullptr);
}

void SKNode::runAction(const std::shared_ptr<SKAction>& action, std::function<void()> completion) {
    addRunningAction(action, {}, std::move(completion));
}

// Runs without a key cannot be found this way, since an empty key matches nothing.
std::shared_ptr<SKAction> SKNode::actionForKey(const std::string& key) const {
    for (const auto& entry : actions_) {
        if (!entry->removed && !key.empty() && entry->key == key) {
            return entry->action;
        }
    }
    return nullptr;
}

void SKNode::removeActionForKey(const std::string& key) {
    for (const auto& entry : actions_) {
        if (!key.empty() && entry->key == key && !entry->removed) {
            // Marked before cancelling, so anything triggered by the cancel already sees the run
            // as gone.
            entry->removed = true;
            entry->instance->cancel();
        }
    }
    purgeActions();
}

void SKNode::removeAllActions() {
    for (const auto& entry : actions_) {
        if (!entry->removed) {
            entry->removed = true;
            entry->instance->cancel();
        }
    }
    purgeActions();
}

bool SKNode::hasActions() const {
    return std::any_of(actions_.begin(), actions_.end(), [](const auto& e) { return !e->removed; });
}

// During a pass, erasing would shift the entries under the index loop and make it miss some, so it
// waits for the pass to end. The counter, rather than a flag, covers passes that nest.
void SKNode::purgeActions() {
    if (evaluating_ == 0) {
        std::erase_if(actions_, [](const auto& e) { return e->removed; });
    }
}

void SKNode::evaluateActions(double dt) {
    if (actions_.empty()) {
        return;
    }
    auto self = weak_from_this().lock(); // an action may remove the node from its parent
    ++evaluating_;
    // Index loop: actions started by a block of this node during the pass run in the same pass.
    for (std::size_t i = 0; i < actions_.size(); ++i) {
        // A copy of the shared pointer, since the action may add others and make the list
        // reallocate.
        auto entry = actions_[i];
        if (entry->removed) {
            continue;
        }
        // The first update gets no time, so an action starts at its beginning instead of jumping
        // ahead by the frame in which it was first seen.
        const double step = entry->started ? dt : 0;
        entry->started = true;
        const double left = entry->instance->update(*this, step);
        // A negative result means the action needs more time. One removed during its own update
        // ends here without its completion.
        if (entry->removed || left < 0) {
            continue;
        }
        // Marked before the completion runs, so that code no longer finds this run by key or
        // through hasActions, and may start a new one under the same key.
        entry->removed = true;
        if (entry->completion) {
            auto completion = std::move(entry->completion);
            completion();
        }
    }
    --evaluating_;
    purgeActions();
}

// A plain node has nothing to advance; SKEmitterNode overrides this to step its particles.
void SKNode::advanceContent(double) {}

void SKNode::setPhysicsBody(std::shared_ptr<SKPhysicsBody> body) {
    if (physicsBody_ == body) {
        return;
    }
    if (physicsBody_) {
        physicsBody_->setNode(nullptr);
    }
    physicsBody_ = std::move(body);
    if (physicsBody_) {
        // A body belongs to one node: a node that held it before loses it.
        if (auto previous = physicsBody_->node(); previous && previous.get() != this) {
            previous->physicsBody_.reset();
        }
        physicsBody_->setNode(this);
    }
}

// By default touches climb to the parent until a node overrides the handler, and they are dropped
// at the root. The other three touch methods work the same way.
void SKNode::touchesBegan(const SKTouchSet& touches) {
    if (auto p = parent()) {
        p->touchesBegan(touches);
    }
}

void SKNode::touchesMoved(const SKTouchSet& touches) {
    if (auto p = parent()) {
        p->touchesMoved(touches);
    }
}

void SKNode::touchesEnded(const SKTouchSet& touches) {
    if (auto p = parent()) {
        p->touchesEnded(touches);
    }
}

void SKNode::touchesCancelled(const SKTouchSet& touches) {
    if (auto p = parent()) {
        p->touchesCancelled(touches);
    }
}
