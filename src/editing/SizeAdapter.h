#pragma once
// Fits a text into a rectangle when every character is drawn in a cell of one size: breaks the words into
// lines and shrinks the cell (and the gaps with it) until the lines fit, then gives the cell size, the lines
// and where the first line starts. Lengths are UTF-16 units; every unit, spaces included, takes one cell.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/graphics/Geometry.h"

class SizeAdapter {
public:
    SizeAdapter() = default;
    void initWithWords(std::vector<std::string> words, CGRect area, CGSize itemSize, CGSize itemInterval);
    // The words are the text's parts between single spaces (two spaces give an empty word).
    void initWithText(const std::string& text, CGRect area, CGSize itemSize, CGSize itemInterval);

    // Shrinks the cells until the lines fit; the first cell's origin and the final cell size (also
    // `itemRect`). No words, or an area without width or height: no lines and the area's origin.
    CGRect calculate();
    // Breaks the words into lines for the current cell width; true when their height is below the area's.
    bool isAreaEnough();
    // Shrinks the cells so that the text on one line would cover the area.
    void properLineSize();
    // Shrinks the cells so that the longest word fits on one line.
    void checkItemSize();
    void changeSizeByRate(double rate);

    static std::vector<std::string> getLinesFromWords(const std::vector<std::string>& words, double itemWidth,
                                                      double itemInterval, double lineWidth);
    // The extent of n cells in a row.
    static double lengthOfItemNum(std::int64_t itemNum, double itemLength, double itemInterval);

    CGRect area() const { return area_; }
    void setArea(CGRect area) { area_ = area; }
    CGSize itemSize() const { return itemSize_; }
    void setItemSize(CGSize size) { itemSize_ = size; }
    CGSize itemInterval() const { return itemInterval_; }
    void setItemInterval(CGSize interval) { itemInterval_ = interval; }
    CGRect itemRect() const { return itemRect_; }
    const std::vector<std::string>& lines() const { return lines_; }

private:
    std::vector<std::string> words_;
    std::int64_t totalWordLength_ = 0;
    std::int64_t maxWordLength_ = 1;
    std::vector<std::string> lines_;
    CGSize itemSize_;
    CGSize itemInterval_;
    CGRect area_;
    CGRect itemRect_;
};
