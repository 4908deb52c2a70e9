#pragma once
// The shared question maker of the quick-maths game: operand ranges by level band, the operator, whether
// the shown result is true, and short runs of repeated questions or repeated answers.
#include <array>
#include <cstdint>
#include <memory>

#include "engine/DescendDistribution.h"
#include "engine/Probability.h"
#include "gameset/games/DaroriraRava/Equation.h"

class EquationGenerator {
public:
    // The one generator, made on first use.
    static EquationGenerator& instance();

    EquationGenerator();

    // A new game: level 0, no runs under way. The current equation is kept.
    void restart();
    // Makes the question of the current level into `equation`.
    EquationGenerator& touch();

    std::int64_t level() const { return level_; }
    void setLevel(std::int64_t level) { level_ = level; }
    const std::shared_ptr<Equation>& equation() const { return equation_; }
    void setEquation(std::shared_ptr<Equation> equation) { equation_ = std::move(equation); }

    // A weighted offset for x: in [-(n / 2), n - 1 - n / 2], with the draws that would put x + offset
    // below 1 (odd n) or 0 (even n) moved to the lowest allowed one.
    static std::int64_t offsetInRange(std::int64_t n, std::int64_t x);

    std::int64_t currMinNum() const { return currMinNum_; }
    std::int64_t currMaxNum() const { return currMaxNum_; }

private:
    bool needSameEquation();
    std::int64_t touchProbType();
    std::int64_t touchOperateType() const;
    bool touchEqual();
    void touchNumbers();
    void checkNumberRange();
    void calcEquation();
    std::int64_t getOffsetRangeOfB() const;
    void touchNonEquation();
    void touchNormalNoneEquation();

    std::int64_t minNum_ = 1;
    std::array<std::int64_t, 5> maxNumForLevel_{6, 9, 13, 17, 20};
    std::array<std::int64_t, 4> levelRank_{5, 10, 20, 25};
    std::int64_t currMinNum_ = 1;
    std::int64_t currMaxNum_ = 6;
    bool inSameEquation_ = false;
    std::int64_t minNumOfSameEquation_ = 1;
    std::int64_t maxNumOfSameEquation_ = 3;
    std::int64_t numOfSameEquation_ = 0;
    std::int64_t probType_ = 0;
    Probability typeRand_;
    std::int64_t numOfWaitSameEquation_ = 0;
    std::int64_t defaultNumOfWaitSameEquation_ = 5;
    DescendDistribution sameEquationNumRand_;
    bool inSameResult_ = false;
    std::int64_t minNumOfSameResult_ = 1;
    std::int64_t maxNumOfSameResult_ = 3;
    std::int64_t numOfSameResult_ = 0;
    double probOfSameResult_ = 0.18;
    DescendDistribution sameResultNumRand_;
    std::int64_t numOfWaitSameResult_ = 0;
    std::int64_t defaultNumOfWaitSameResult_ = 1;
    std::int64_t numOffsetRange_ = 15;
    std::int64_t equationOffsetRange_ = 6;
    std::int64_t level_ = 0;
    std::shared_ptr<Equation> equation_ = std::make_shared<Equation>();
};
