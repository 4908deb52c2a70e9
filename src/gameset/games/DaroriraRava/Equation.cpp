/*
 * Computes the true result of an equation, with a sentinel value where there is none, and formats
 * the equation for the log.
 */
#include "gameset/games/DaroriraRava/Equation.h"

#include <fmt/format.h>

#include <limits>

std::int64_t Equation::operate() const {
    switch (type_) {
    case kAddition:
        return a_ + b_;
    case kSubtraction:
        return a_ - b_;
    case kMultiplication:
        return a_ * b_;
    case kDivision:
        // Besides a zero divisor, the smallest integer divided by -1 is kept out, since its
        // quotient does not fit in 64 bits.
        if (b_ != 0 && !(a_ == std::numeric_limits<std::int64_t>::min() && b_ == -1)) {
            return a_ / b_;
        }
        break;
    default:
        break;
    }
    return std::numeric_limits<std::int64_t>::max();
}

std::string Equation::description() const {
    static const char* const kSymbols[] = {"+", "-", "*", "/"};
    const char* symbol = (type_ >= 0 && type_ < 4) ? kSymbols[type_] : "?";
    return fmt::format("{} {} {} ? {} => {}", a_, symbol, b_, c_, equal_ ? "YES" : "NO");
}
