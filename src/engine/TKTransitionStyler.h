#pragma once
// Several node-group transitions started together: a title that drops in from the top while the buttons
// slide in from the sides. Callers add their groups to the live list.

#include <memory>
#include <vector>

class TKTransitionGroup;

class TKTransitionStyler {
public:
    using Group = std::shared_ptr<TKTransitionGroup>;

    // Sends enter (leave) to every group, in list order.
    void enter();
    void leave();

    std::vector<Group>& groups() { return groups_; }
    const std::vector<Group>& groups() const { return groups_; }
    void setGroups(std::vector<Group> groups) { groups_ = std::move(groups); }

private:
    std::vector<Group> groups_;
};
