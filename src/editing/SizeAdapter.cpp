/*
 * Finds the cell size by a calculated guess followed by small steps. calculate caps the cell width
 * by the longest word, breaks the lines and, when they are too tall, scales by an area estimate
 * and then takes a point off the height at a time. Cell and gaps shrink by the same factor, so
 * their proportions last. The setters leave the lines as they were until isAreaEnough or calculate
 * runs, and a second calculate starts from the already shrunken cells.
 */
#include "editing/SizeAdapter.h"

#include <algorithm>
#include <cmath>

#include "platform/core/UTF8.h"

namespace {

std::int64_t unitsOf(const std::string& text) {
    return std::int64_t(UTF8::utf16Length(text));
}

} // namespace

void SizeAdapter::initWithWords(std::vector<std::string> words, CGRect area, CGSize itemSize,
                                CGSize itemInterval) {
    words_ = std::move(words);
    area_ = area;
    itemSize_ = itemSize;
    itemInterval_ = itemInterval;
    lines_.clear();
    itemRect_ = CGRectZero;
    // The words joined by single spaces.
    totalWordLength_ = words_.empty() ? 0 : std::int64_t(words_.size()) - 1;
    // Starting at 1 keeps the divisor in checkItemSize at 1 or more, even when every word is
    // empty.
    maxWordLength_ = 1;
    for (const auto& word : words_) {
        const std::int64_t length = unitsOf(word);
        totalWordLength_ += length;
        maxWordLength_ = std::max(maxWordLength_, length);
    }
}

void SizeAdapter::initWithText(const std::string& text, CGRect area, CGSize itemSize, CGSize itemInterval) {
    std::vector<std::string> words;
    std::size_t start = 0;
    for (std::size_t space = text.find(' '); space != std::string::npos; space = text.find(' ', start)) {
        words.push_back(text.substr(start, space - start));
        start = space + 1;
    }
    words.push_back(text.substr(start));
    initWithWords(std::move(words), area, itemSize, itemInterval);
}

double SizeAdapter::lengthOfItemNum(std::int64_t itemNum, double itemLength, double itemInterval) {
    // There is one gap fewer than cells: 3 cells of 10 with gaps of 2 take 3 * 12 - 2 = 34.
    return double(itemNum) * (itemLength + itemInterval) - itemInterval;
}

std::vector<std::string> SizeAdapter::getLinesFromWords(const std::vector<std::string>& words,
                                                        double itemWidth, double itemInterval,
                                                        double lineWidth) {
    std::vector<std::string> lines;
    if (words.empty()) return lines;
    std::string line = words.front();
    for (std::size_t i = 1; i < words.size(); ++i) {
        std::string candidate = line + " " + words[i];
        // An extent that reaches the width exactly is already too long.
        if (lengthOfItemNum(unitsOf(candidate), itemWidth, itemInterval) + 0.001 >= lineWidth) {
            lines.push_back(line);
            // A word that starts a line is not measured, so one that is too wide alone would
            // overrun; checkItemSize prevents that beforehand.
            line = words[i];
        } else {
            line = std::move(candidate);
        }
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}

void SizeAdapter::changeSizeByRate(double rate) {
    itemSize_ = CGSizeMake(itemSize_.width * rate, itemSize_.height * rate);
    itemInterval_ = CGSizeMake(itemInterval_.width * rate, itemInterval_.height * rate);
}

bool SizeAdapter::isAreaEnough() {
    // Also stores the lines, which calculate reads after its last call.
    lines_ = getLinesFromWords(words_, itemSize_.width, itemInterval_.width, area_.size.width);
    const double height =
        lengthOfItemNum(std::int64_t(lines_.size()), itemSize_.height, itemInterval_.height);
    return height < area_.size.height;
}

void SizeAdapter::checkItemSize() {
    const double q = itemInterval_.width / itemSize_.width;
    // Solves n * (w + q * w) - q * w = width for w. Width 100, q 0.5 and 7 characters give 100 /
    // (10.5 - 0.5) = 10.
    const double widest = area_.size.width / ((q + 1) * double(maxWordLength_) - q);
    if (itemSize_.width > widest) changeSizeByRate(widest / itemSize_.width);
}

void SizeAdapter::properLineSize() {
    const double singleLine = lengthOfItemNum(totalWordLength_, itemSize_.width, itemInterval_.width);
    // Scaling both sides changes the area by the square, hence the root: 800 x 20 in an area of
    // 100 x 40 gives sqrt(4000 / 16000) = 0.5. Row gaps and unfilled line ends are not counted, so
    // calculate checks again.
    const double rate = std::sqrt(area_.size.width * area_.size.height / (singleLine * itemSize_.height));
    if (rate < 1) changeSizeByRate(rate);
}

CGRect SizeAdapter::calculate() {
    if (words_.empty() || !(area_.size.width > 0) || !(area_.size.height > 0) || !(itemSize_.width > 0) ||
        !(itemSize_.height > 0)) {
        lines_.clear();
        itemRect_ = CGRectMake(area_.origin.x, area_.origin.y, itemSize_.width, itemSize_.height);
        return itemRect_;
    }
    checkItemSize();
    if (!isAreaEnough()) {
        properLineSize();
        // A cell one point high would shrink to nothing (a factor of 0), so shrinking stops there.
        while (!isAreaEnough() && itemSize_.height > 1) {
            // A height of 20 gives a factor of 0.95. The loop can end with the lines still too
            // tall.
            changeSizeByRate((itemSize_.height - 1) / itemSize_.height);
        }
    }
    const double height =
        lengthOfItemNum(std::int64_t(lines_.size()), itemSize_.height, itemInterval_.height);
    // Centres the lines vertically: a height of 50 in an area of 100 starts 25 below its top.
    itemRect_ = CGRectMake(area_.origin.x, area_.origin.y + (area_.size.height - height) / 2, itemSize_.width,
                           itemSize_.height);
    return itemRect_;
}
