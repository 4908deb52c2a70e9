/*
 * Flattens a node tree into one list that serves both drawing and hit-testing. A depth-first walk
 * combines transform, alpha and z from the root down into units; a crop node keeps its descendants
 * in its own member list, while other nodes put theirs into the list they are in themselves. Each
 * list is stably sorted by z, so ties keep tree order, and the units are then written out with the
 * end of each crop group recorded.
 */
#include "platform/sprite/SKDrawList.h"

#include <algorithm>

#include "platform/sprite/SKCropNode.h"
#include "platform/sprite/SKNode.h"

namespace {
struct Unit {
    SKDrawItem item;
    bool crop = false;
    std::vector<Unit> members;
};

void gather(const std::shared_ptr<SKNode>& node, const CGAffineTransform& parentTransform,
            CGFloat parentAlpha, CGFloat parentZ, std::vector<Unit>& scope) {
    if (node->isHidden()) {
        return;
    }
    Unit unit;
    unit.item.node = node;
    unit.item.transform = CGAffineTransformConcat(node->nodeToParentTransform(), parentTransform);
    unit.item.alpha = parentAlpha * node->alpha();
    unit.item.z = parentZ + node->zPosition();
    unit.crop = dynamic_cast<const SKCropNode*>(node.get()) != nullptr;
    const CGAffineTransform transform = unit.item.transform;
    const CGFloat alpha = unit.item.alpha;
    const CGFloat z = unit.item.z;
    if (unit.crop) {
        for (const auto& child : node->children()) {
            gather(child, transform, alpha, z, unit.members);
        }
        // Members are ordered among themselves only; the whole group takes its place in the outer
        // list by the crop node's own z.
        std::stable_sort(unit.members.begin(), unit.members.end(),
                         [](const Unit& a, const Unit& b) { return a.item.z < b.item.z; });
        scope.push_back(std::move(unit));
    } else {
        scope.push_back(std::move(unit));
        for (const auto& child : node->children()) {
            gather(child, transform, alpha, z, scope);
        }
    }
}

void flatten(std::vector<Unit>& units, std::vector<SKDrawItem>& out) {
    for (auto& unit : units) {
        // An index rather than a reference, since out may reallocate while members are appended. A
        // crop node at index 3 with two members gets cropEnd 6, and with none it gets 4, so the
        // value is above zero either way.
        const std::size_t index = out.size();
        out.push_back(std::move(unit.item));
        if (unit.crop) {
            flatten(unit.members, out);
            out[index].cropEnd = out.size();
        }
    }
}
} // namespace

std::vector<SKDrawItem> SKDrawList::collect(const std::shared_ptr<SKNode>& root) {
    std::vector<SKDrawItem> out;
    if (!root) {
        return out;
    }
    SKDrawItem rootItem;
    rootItem.node = root;
    rootItem.transform = CGAffineTransformIdentity;
    rootItem.alpha = root->alpha();
    rootItem.z = 0;
    std::vector<Unit> scope;
    for (const auto& child : root->children()) {
        gather(child, CGAffineTransformIdentity, rootItem.alpha, 0, scope);
    }
    std::stable_sort(scope.begin(), scope.end(),
                     [](const Unit& a, const Unit& b) { return a.item.z < b.item.z; });
    const bool rootIsCrop = dynamic_cast<const SKCropNode*>(root.get()) != nullptr;
    // Added after the sort, so the root stays first even when a child has a negative z.
    out.push_back(std::move(rootItem));
    flatten(scope, out);
    if (rootIsCrop) {
        out[0].cropEnd = out.size();
    }
    return out;
}
