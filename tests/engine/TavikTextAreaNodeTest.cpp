// The text panel: word wrap, explicit lines, fitting the line height to the text rectangle, centring and
// shrinking the lines, and the messages of a bad set-up.
#include <gtest/gtest.h>

#include "engine/TavikTextAreaNode.h"
#include "foundation/UIInfo.h"
#include "platform/graphics/UIFont.h"
#include "platform/sprite/SKLabelNode.h"
#include "platform/sprite/SKScene.h"
#include "support/LogCapture.h"

namespace taviktextareanodetest {

namespace {

constexpr const char* kFont = "DejaVu Sans";

std::shared_ptr<UIInfo> record(CGRect rect, UIColor color) {
    auto info = std::make_shared<UIInfo>();
    info->setImageRect(rect);
    info->setColor(color);
    return info;
}

// A 400 x 200 panel centred in a 600 x 600 scene, its text rectangle 300 x 100 at (50, 50).
struct TextArea {
    std::shared_ptr<SKScene> scene = SKScene::sceneWithSize(CGSizeMake(600, 600));
    std::shared_ptr<TavikTextAreaNode> node;
    explicit TextArea(double lineHeight = 40, double padding = 0) {
        node = TavikTextAreaNode::nodeWithBGInfo(record(CGRectMake(100, 200, 400, 200), UIColor::grayColor()),
                                                 record(CGRectMake(50, 50, 300, 100), UIColor::yellowColor()),
                                                 scene);
        node->setFontName(kFont);
        node->setLineHeight(lineHeight);
        node->setLinePaddingFactor(padding);
    }
};

UIFont font(double size) {
    return *UIFont::fontWithName(kFont, size);
}

} // namespace

TEST(TavikTextAreaNodeTest, WordWrapAndExplicitLines) {
    const UIFont f = font(20);
    const double two = TavikTextAreaNode::widthOfText("aa aa", f);
    ASSERT_GT(two, TavikTextAreaNode::widthOfText("aa", f));
    struct Row {
        std::string text;
        double width;
        std::vector<std::string> lines;
    };
    const std::vector<Row> rows = {
        {"aa aa aa", two, {"aa aa", "aa"}},
        {"aa aa aa", two - 0.01, {"aa", "aa", "aa"}},
        {"aa bb cc", 1000, {"aa bb cc"}},
        {"unbreakable", 5, {"unbreakable"}},
        {"aa unbreakable bb", two, {"aa", "unbreakable", "bb"}},
        // New lines are kept as they are, never wrapped.
        {"aa bb cc\nx", 5, {"aa bb cc", "x"}},
        {"a\n\nb\n", 5, {"a", "", "b", ""}},
        {"", 100, {}},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(TavikTextAreaNode::multiLineFromText(row.text, f, row.width), row.lines) << row.text;
    }
}

TEST(TavikTextAreaNodeTest, TheLineHeightIsLoweredUntilTheLinesFit) {
    TextArea area(40, 0.25);
    area.node->setText("Hello\nworld");
    // 10 + 2 x 50 = 110 is not below 100, so 40 does not fit; 36 is the largest whole height that does.
    const double lh = area.node->lineHeight();
    EXPECT_LE(lh, 36);
    EXPECT_GE(lh, 1);
    EXPECT_LT(lh * 0.25 + 2 * (lh * 0.25 + lh), 100);
    EXPECT_EQ(area.node->lines(), (std::vector<std::string>{"Hello", "world"}));

    // Two labels, font size lh, centred as one block in the text rectangle.
    const auto& labels = area.node->lineLabels();
    ASSERT_EQ(labels.size(), 2u);
    const double pad = lh * 0.25;
    const double firstTop = 50 + (100 - (2 * (lh + pad) - pad)) / 2;
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(labels[i]->fontSize(), lh);
        EXPECT_EQ(labels[i]->fontName(), kFont);
        EXPECT_EQ(labels[i]->fontColor(), UIColor::yellowColor());
        // The panel's space has its origin at its centre: layout (x, y) is (x - 200, 100 - y).
        const double centreY = firstTop + double(i) * (lh + pad) + lh / 2;
        EXPECT_NEAR(labels[i]->position().x, 200 - 200, 1e-9);
        EXPECT_NEAR(labels[i]->position().y, 100 - centreY, 1e-9);
        EXPECT_EQ(labels[i]->parent(), area.node);
    }

    // A text that fits keeps its height.
    TextArea roomy(20);
    roomy.node->setText("Fits");
    EXPECT_EQ(roomy.node->lineHeight(), 20);
    EXPECT_EQ(roomy.node->lines(), std::vector<std::string>{"Fits"});
}

TEST(TavikTextAreaNodeTest, LinesWiderThanTheRectangleShrinkTogether) {
    TextArea oneWord(30);
    oneWord.node->setText("Supercalifragilisticexpialidocious");
    ASSERT_EQ(oneWord.node->lineLabels().size(), 1u);
    EXPECT_NEAR(oneWord.node->lineLabels()[0]->frame().size.width, 300, 0.5);
    EXPECT_LT(oneWord.node->lineLabels()[0]->xScale(), 1);

    TextArea twoLines(30);
    twoLines.node->setText("Supercalifragilisticexpialidocious\nshort");
    const auto& labels = twoLines.node->lineLabels();
    ASSERT_EQ(labels.size(), 2u);
    EXPECT_EQ(labels[0]->xScale(), labels[1]->xScale());
    EXPECT_EQ(labels[0]->yScale(), labels[0]->xScale());
    EXPECT_LT(labels[1]->frame().size.width, 300);

    // A new text replaces the lines of the old one.
    twoLines.node->setText("short");
    EXPECT_EQ(twoLines.node->lineLabels().size(), 1u);
    EXPECT_EQ(twoLines.node->lineLabels()[0]->xScale(), 1);
    std::size_t labelsInPanel = 0;
    for (const auto& child : twoLines.node->children())
        labelsInPanel += std::dynamic_pointer_cast<SKLabelNode>(child) != nullptr;
    EXPECT_EQ(labelsInPanel, 1u);
}

TEST(TavikTextAreaNodeTest, ABadSetUpShowsNothing) {
    {
        TextArea area;
        area.node->setLineHeight(-1);
        LogCapture log(true);
        area.node->setText("Hello");
        EXPECT_TRUE(log.hasMessage("Invalid line height", LogFlagError));
        EXPECT_FALSE(area.node->text());
        EXPECT_TRUE(area.node->lineLabels().empty());
    }
    {
        TextArea area;
        area.node->setFontName("No Such Font Family");
        LogCapture log(true);
        area.node->setText("Hello");
        EXPECT_TRUE(log.hasMessage("Fail to get font with name: No Such Font Family", LogFlagError));
        EXPECT_FALSE(area.node->text());
        EXPECT_TRUE(area.node->lineLabels().empty());
        EXPECT_FALSE(TavikTextAreaNode::validFontName("No Such Font Family"));
        EXPECT_TRUE(TavikTextAreaNode::validFontName(kFont));
    }
    {
        // An empty message lays out no lines (and does not divide by its zero width).
        TextArea area(400);
        area.node->setText("");
        EXPECT_EQ(area.node->text(), "");
        EXPECT_TRUE(area.node->lines().empty());
        EXPECT_TRUE(area.node->lineLabels().empty());
    }
    {
        // Nothing fits a rectangle 1 point high: the lowering stops below 1 and the line overflows.
        auto scene = SKScene::sceneWithSize(CGSizeMake(600, 600));
        auto node =
            TavikTextAreaNode::nodeWithBGInfo(record(CGRectMake(0, 0, 400, 200), UIColor::grayColor()),
                                              record(CGRectMake(0, 0, 300, 1), UIColor::whiteColor()), scene);
        node->setFontName(kFont);
        node->setLineHeight(40);
        node->setText("Hello");
        EXPECT_LT(node->lineHeight(), 1);
        EXPECT_EQ(node->lineLabels().size(), 1u);
    }
}

TEST(TavikTextAreaNodeTest, ATextAreaIsAPanelWithoutItsOwnSetUp) {
    TextArea area;
    EXPECT_FALSE(area.node->darkLayer());
    EXPECT_EQ(area.node->actionTypeForClose(), 0);
    EXPECT_EQ(area.node->textArea(), CGRectMake(50, 50, 300, 100));
    EXPECT_EQ(area.node->fontName(), kFont);
    auto fresh =
        TavikTextAreaNode::nodeWithBGInfo(record(CGRectMake(0, 0, 10, 10), UIColor::grayColor()),
                                          record(CGRectMake(0, 0, 10, 10), UIColor::grayColor()), area.scene);
    EXPECT_EQ(fresh->fontName(), "UNKNOWN_FONT_NAME");
    EXPECT_EQ(fresh->lineHeight(), -1);
    LogCapture log(true);
    EXPECT_FALSE(TavikTextAreaNode::nodeWithBGInfo(record(CGRectMake(0, 0, 10, 10), UIColor::grayColor()),
                                                   nullptr, area.scene));
    EXPECT_TRUE(log.hasMessage("UIInfo is nil...", LogFlagError));
}

} // namespace taviktextareanodetest
