#pragma once
// One question of the quick-maths game: a op b with a shown result c, and whether c is the true result.
#include <cstdint>
#include <string>

class Equation {
public:
    static constexpr std::int64_t kAddition = 0;
    static constexpr std::int64_t kSubtraction = 1;
    static constexpr std::int64_t kMultiplication = 2;
    static constexpr std::int64_t kDivision = 3;

    // 0 + 0 = 0, shown as true.
    Equation() = default;

    // The true result of a op b; the largest 64-bit integer for a zero divisor or an unknown operator.
    std::int64_t operate() const;
    // Whether the shown result is the true one.
    bool isEqual() const { return operate() == c_; }
    // Whether the player's answer (true: the right button) matches.
    bool isRight(bool answer) const { return answer == equal_; }
    std::string description() const;

    bool equal() const { return equal_; }
    void setEqual(bool equal) { equal_ = equal; }
    std::int64_t a() const { return a_; }
    void setA(std::int64_t a) { a_ = a; }
    std::int64_t b() const { return b_; }
    void setB(std::int64_t b) { b_ = b; }
    std::int64_t type() const { return type_; }
    void setType(std::int64_t type) { type_ = type; }
    std::int64_t c() const { return c_; }
    void setC(std::int64_t c) { c_ = c; }

private:
    bool equal_ = true;
    std::int64_t a_ = 0;
    std::int64_t b_ = 0;
    std::int64_t type_ = kAddition;
    std::int64_t c_ = 0;
};
