#pragma once
// A block that calls back into an object while the object lives, and does nothing once it is gone: what a
// block handed to a timer, an observer, a queue or a button should hold instead of the object itself (no
// ownership cycle, no call on an object already released). Any layer may use it.
//
//     loop.after(1, weakly(self, &Screen::refresh));
//     center.addObserver(name, nullptr, weakly(self, [](Screen& screen, const Notification&) {
//     screen.reload(); }));

#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

// A member function of the object, called with the block's arguments.
template <class T, class Object, class... Args>
std::function<void(Args...)> weakly(const std::shared_ptr<Object>& object, void (T::*member)(Args...)) {
    static_assert(std::is_base_of_v<T, Object>, "the member must belong to the object's class");
    std::weak_ptr<Object> weak = object;
    return [weak, member](Args... args) {
        if (auto self = weak.lock()) ((*self).*member)(std::forward<Args>(args)...);
    };
}

// A body taking the object (by reference) first, then the block's arguments.
template <class Object, class Body>
requires(!std::is_member_function_pointer_v<Body>) auto weakly(const std::shared_ptr<Object>& object,
                                                               Body body) {
    std::weak_ptr<Object> weak = object;
    return [weak, body = std::move(body)](auto&&... args) {
        if (auto self = weak.lock()) body(*self, std::forward<decltype(args)>(args)...);
    };
}
