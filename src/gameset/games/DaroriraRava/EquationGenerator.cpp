/*
 * Produces questions one at a time in a single equation that it changes in place. touch first
 * decides whether the last question repeats; if not, it picks the operator and whether the shown
 * result is true, then the numbers, which depend on both. Counters carry runs of repeated
 * questions and of equal truth values across calls, so restart must come before a new game.
 */
#include "gameset/games/DaroriraRava/EquationGenerator.h"

#include <algorithm>

#include "engine/NormalDistribution.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"

EquationGenerator& EquationGenerator::instance() {
    static EquationGenerator generator;
    return generator;
}

EquationGenerator::EquationGenerator() {
    typeRand_.initWithProb({0.87, 0.1, 0.03});
    for (auto* repeats : {&sameEquationNumRand_, &sameResultNumRand_}) {
        if (!repeats->initWithCount(2)) TLOG_ERROR("[EquationGenerator] No distribution of repeats");
    }
}

// The run lengths and the equation keep their old values: the lengths are read only while their
// flags are set, and level 1 never repeats a question.
void EquationGenerator::restart() {
    level_ = 0;
    inSameEquation_ = false;
    inSameResult_ = false;
    numOfWaitSameEquation_ = 0;
    numOfWaitSameResult_ = 0;
}

EquationGenerator& EquationGenerator::touch() {
    if (needSameEquation()) {
        TLOG_INFO("SAME ...");
        return *this;
    }
    equation_->setType(touchOperateType());
    equation_->setEqual(touchEqual());
    touchNumbers();
    return *this;
}

bool EquationGenerator::needSameEquation() {
    if (inSameEquation_) {
        if (numOfSameEquation_ >= 1) {
            --numOfSameEquation_;
            return true;
        }
        inSameEquation_ = false;
        numOfWaitSameEquation_ = defaultNumOfWaitSameEquation_;
    }
    probType_ = touchProbType();
    if (numOfWaitSameEquation_ >= 1) {
        if (probType_ == 2) {
            probType_ = 0;
        }
        --numOfWaitSameEquation_;
        return false;
    }
    if (level_ == 1) {
        if (probType_ == 2) {
            probType_ = 0;
        }
        return false;
    }
    // A draw of 2 makes this question and the next one repeats: one is used up here, the other at
    // the top of the function. The call after that starts the wait, during which type 2 is turned
    // into 0.
    if (probType_ == 2) {
        numOfSameEquation_ = minNumOfSameEquation_ + sameEquationNumRand_.randomValue();
        TLOG_INFO("Number of Same Equation={}", numOfSameEquation_);
        --numOfSameEquation_;
        inSameEquation_ = true;
        return true;
    }
    return false;
}

std::int64_t EquationGenerator::touchProbType() {
    return typeRand_.randomValue();
}

std::int64_t EquationGenerator::touchOperateType() const {
    // The low bits pick the operator: addition or subtraction below level 6, all four from there
    // on.
    const std::uint32_t mask = level_ < 6 ? 1 : 3;
    return static_cast<std::int64_t>(arc4random() & mask);
}

bool EquationGenerator::touchEqual() {
    const bool previous = equation_->equal();
    if (inSameResult_) {
        if (numOfSameResult_ >= 1) {
            --numOfSameResult_;
            return previous;
        }
        inSameResult_ = false;
        numOfWaitSameResult_ = defaultNumOfWaitSameResult_;
    }
    const std::uint32_t r = arc4random();
    if (numOfWaitSameResult_ >= 1) {
        // The first question after a run finds the wait still full and gets the opposite truth
        // value, so the run cannot grow by chance.
        const bool forced = numOfWaitSameResult_ == defaultNumOfWaitSameResult_;
        --numOfWaitSameResult_;
        return forced ? !previous : (r & 1) != 0;
    }
    const double u = Probability::randomFloat();
    if (level_ == 1 || u >= probOfSameResult_) {
        return (r & 1) != 0;
    }
    numOfSameResult_ = minNumOfSameResult_ + sameResultNumRand_.randomValue();
    TLOG_INFO("Number of Same Result={}", numOfSameResult_);
    --numOfSameResult_;
    inSameResult_ = true;
    return previous;
}

void EquationGenerator::touchNumbers() {
    checkNumberRange();
    calcEquation();
    if (!equation_->equal()) {
        touchNonEquation();
        TLOG_INFO("L<{}> NonEquation {}", level_, equation_->description());
    }
}

void EquationGenerator::checkNumberRange() {
    currMinNum_ = minNum_;
    currMaxNum_ = maxNumForLevel_[0];
    // The highest band whose threshold the level exceeds wins.
    for (std::size_t i = levelRank_.size(); i-- > 0;) {
        if (level_ > levelRank_[i]) {
            currMaxNum_ = maxNumForLevel_[i + 1];
            break;
        }
    }
    const std::int64_t type = equation_->type();
    if (type == Equation::kMultiplication || type == Equation::kDivision) {
        currMaxNum_ /= 2;
    }
}

void EquationGenerator::calcEquation() {
    std::int64_t a = Probability::randomIntegerWithMin(currMinNum_, currMaxNum_);
    equation_->setA(a);
    const std::int64_t n = getOffsetRangeOfB();
    std::int64_t b = a + offsetInRange(n, a);
    switch (equation_->type()) {
    case Equation::kDivision: {
        // product ÷ b = a: every division has a whole quotient.
        const std::int64_t product = a * b;
        equation_->setA(product);
        equation_->setB(b);
        equation_->setC(a);
        return;
    }
    case Equation::kSubtraction:
        // Keeps the difference from going negative: 3 and 5 are asked as 5 - 3.
        if (a < b) {
            std::swap(a, b);
        }
        break;
    default:
        break;
    }
    equation_->setA(a);
    equation_->setB(b);
    equation_->setC(equation_->operate());
}

// With a range end of 10 and a = 7 the limit is 2 * 3 - 1 = 5, which gives offsets from -2 to 2
// and b at most 9.
std::int64_t EquationGenerator::getOffsetRangeOfB() const {
    // Odd, and small enough that a + (n - 1) / 2 stays below the range's end.
    return std::min(numOffsetRange_, 2 * (currMaxNum_ - equation_->a()) - 1);
}

std::int64_t EquationGenerator::offsetInRange(std::int64_t n, std::int64_t x) {
    NormalDistribution distribution;
    if (!distribution.initWithCount(n)) {
        return 0;
    }
    std::vector<double> accu = distribution.accuProb();
    const std::int64_t h = n / 2;
    // Cuts off offsets that would take x + offset below 1 for an odd n, or below 0 for an even
    // one. With n = 9 and x = 2, h is 4 and k is 3, so the smallest offset left is -1.
    if (h >= x) {
        const std::int64_t k = std::min<std::int64_t>(h - x + (n % 2), n - 1);
        for (std::int64_t i = 0; i < k; ++i) {
            accu[static_cast<std::size_t>(i)] = 0;
        }
    }
    Probability draw;
    draw.initWithAccuProb(accu);
    return draw.randomValue() - h;
}

void EquationGenerator::touchNonEquation() {
    // needSameEquation has returned false by now and has ruled out type 2, so a false question
    // gets its shifted result here.
    if (probType_ == 0 || probType_ == 1) {
        touchNormalNoneEquation();
    }
}

void EquationGenerator::touchNormalNoneEquation() {
    const std::int64_t c = equation_->c();
    std::int64_t n = 2;
    if (level_ >= 6) {
        n = std::max<std::int64_t>(2, std::min(equationOffsetRange_, 2 * c));
    }
    const std::int64_t d = offsetInRange(n, c);
    // Offset 0 would show the true result, so offsets from 0 up move one further: n = 2 gives c -
    // 1 or c + 1. For c = 0 only 1 is left, as offsetInRange drops the offset -1.
    equation_->setC(d < 0 ? c + d : c + d + 1);
}
