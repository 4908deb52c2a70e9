// Whole frames drawn headless by the renderer, compared with golden pictures.
#include "HostTestSupport.h"

#include <numbers>

#include "platform/graphics/UIFont.h"
#include "platform/sprite/SKCropNode.h"
#include "platform/sprite/SKEmitterNode.h"
#include "platform/sprite/SKLabelNode.h"
#include "platform/sprite/SKScene.h"
#include "platform/sprite/SKShapeNode.h"
#include "platform/sprite/SKSpriteNode.h"
#include "platform/sprite/SKTexture.h"
#include "platform/sprite/SKView.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UILabel.h"
#include "support/GoldenImage.h"

namespace {

std::shared_ptr<UILabel> makeLabel(CGRect frame, const std::string& text, const UIFont& font, UIColor color,
                                   NSTextAlignment alignment) {
    auto label = UILabel::create(frame);
    label->setText(text);
    label->setFont(font);
    label->setTextColor(color);
    label->setTextAlignment(alignment);
    return label;
}

class RendererGolden : public HostTest {};

TEST_F(RendererGolden, ViewTreeOfImagesButtonAndLabels) {
    auto delegate = std::make_shared<BlockAppDelegate>();
    // The block runs inside launch, not here, so it captures nothing and makes all its views
    // itself.
    delegate->build = [](UIWindow& window) {
        window.setBackgroundColor(UIColor(0.93, 0.93, 0.95, 1));
        window.addSubview(makeLabel({{10, 8}, {180, 24}}, "Tavik host", UIFont::boldSystemFontOfSize(18),
                                    UIColor::blackColor(), NSTextAlignment::Center));

        // Stretched, aspect-filled in rounded corners, and aspect-fitted over a background.
        auto stretched = UIImageView::create({{10, 40}, {60, 60}});
        stretched->setImage(gradientImage());
        window.addSubview(stretched);
        auto filled = UIImageView::create({{80, 40}, {50, 60}});
        filled->setImage(stripesImage(64, 32));
        // Filling takes the larger of 50/64 and 60/32. At 1.875 the picture becomes 120 by 60,
        // which is 35 points too wide on either side.
        filled->setContentMode(UIViewContentMode::ScaleAspectFill);
        // Without clipping, the overhang would start at x = 45 and cover part of the stretched
        // picture, which ends at 70.
        filled->setClipsToBounds(true);
        filled->setCornerRadius(10);
        window.addSubview(filled);
        auto fitted = UIImageView::create({{140, 40}, {50, 60}});
        fitted->setImage(stripesImage(64, 32, {40, 90, 220, 255}));
        // Fitting takes the smaller ratio, 50/64, so the picture is 50 by 25 and the yellow
        // background shows in bands of 17.5 points above and below.
        fitted->setContentMode(UIViewContentMode::ScaleAspectFit);
        fitted->setBackgroundColor(UIColor(1, 0.85, 0.2, 1));
        window.addSubview(fitted);

        auto button = UIButton::buttonWithType(UIButtonType::Custom);
        button->setFrame({{10, 110}, {110, 36}});
        button->setTitle("Play", UIControlStateNormal);
        button->setTitleColor(UIColor::whiteColor(), UIControlStateNormal);
        // Fill, rounded corners and border meet on one view here, so the border has to follow the
        // same 8 point curve as the background.
        button->setBackgroundColor(UIColor(0.2, 0.45, 0.9, 1));
        button->setCornerRadius(8);
        button->layer().setBorderWidth(2);
        button->layer().setBorderColor(UIColor(0.05, 0.2, 0.5, 1));
        window.addSubview(button);

        // Half transparent, turned, with a square that pokes out (not clipped).
        auto turned = UIView::create({{140, 112}, {40, 40}});
        turned->setBackgroundColor(UIColor(0.1, 0.7, 0.2, 1));
        turned->setAlpha(0.5);
        turned->setTransform(CGAffineTransformMakeRotation(20 * std::numbers::pi / 180));
        // The square spans 25 to 50 in a parent 40 wide, so 10 points stick out to the right and
        // below. It sets no alpha or transform of its own; both come from the parent.
        auto inner = UIView::create({{25, 25}, {25, 25}});
        inner->setBackgroundColor(UIColor::whiteColor());
        turned->addSubview(inner);
        window.addSubview(turned);

        window.addSubview(makeLabel({{10, 160}, {180, 20}}, "Right aligned", UIFont::systemFontOfSize(14),
                                    UIColor(0.8, 0.1, 0.1, 1), NSTextAlignment::Right));
        // With no background set, just the one point outline should appear and the window colour
        // shows through the middle.
        auto framed = UIView::create({{10, 182}, {180, 12}});
        framed->layer().setBorderWidth(1);
        framed->layer().setBorderColor(UIColor::blackColor());
        window.addSubview(framed);
    };
    // The delegate's frame and the launch size both keep their 200 by 200 defaults, so the window
    // fills the screen and one point is one pixel. Changing either default would change this
    // picture.
    LAUNCH_OR_SKIP(delegate);
    EXPECT_TRUE(matchesGoldenImage(driver->screenshot(), "host_views"));
}

TEST_F(RendererGolden, SpriteSceneOfSpritesLabelsShapesAndACropNode) {
    auto delegate = std::make_shared<BlockAppDelegate>();
    delegate->build = [](UIWindow& window) {
        auto view = SKView::viewWithFrame({{0, 0}, {200, 200}});
        // The scene is as large as its view, so one scene unit is one point. In SpriteKit y grows
        // upwards, which puts the nodes at y = 160 near the top.
        auto scene = SKScene::sceneWithSize({200, 200});
        scene->setBackgroundColor(UIColor(0.1, 0.12, 0.3, 1));
        auto gradient = SKTexture::textureWithImage(gradientImage());

        auto red = SKSpriteNode::spriteNodeWithColor(UIColor(0.9, 0.2, 0.2, 1), {36, 36});
        red->setPosition({40, 160});
        red->setZRotation(std::numbers::pi / 6);
        scene->addChild(red);
        auto textured = SKSpriteNode::spriteNodeWithTexture(gradient, {48, 48});
        textured->setPosition({105, 160});
        scene->addChild(textured);
        // This shares its texture with the sprite before it, which has no tint. The colour belongs
        // to the sprite, so the first one must keep the plain gradient.
        auto tinted = SKSpriteNode::spriteNodeWithTexture(gradient, {40, 40});
        tinted->setPosition({165, 160});
        tinted->setColor(UIColor(1, 0.9, 0, 1));
        tinted->setColorBlendFactor(0.7);
        tinted->setAlpha(0.8);
        scene->addChild(tinted);

        // Drawn behind the label by its z position, though added after it.
        auto label = SKLabelNode::labelNodeWithText("Score 42");
        label->setFontSize(20);
        label->setFontColor(UIColor::whiteColor());
        // Centring puts the middle of the text at y = 105 instead of its baseline, so it lies
        // across the bar, which spans 93 to 107. The overlap is what makes a wrong z order
        // visible.
        label->setVerticalAlignmentMode(SKLabelVerticalAlignmentMode::Center);
        label->setPosition({100, 105});
        scene->addChild(label);
        auto bar = SKSpriteNode::spriteNodeWithColor(UIColor(0.2, 0.6, 0.3, 1), {120, 14});
        bar->setPosition({100, 100});
        bar->setZPosition(-1);
        scene->addChild(bar);

        auto circle = SKShapeNode::shapeNodeWithCircleOfRadius(18);
        circle->setFillColor(UIColor(1, 0.55, 0.1, 1));
        circle->setStrokeColor(UIColor::whiteColor());
        circle->setLineWidth(3);
        circle->setPosition({40, 50});
        scene->addChild(circle);

        // Stripes seen through a round mask.
        auto crop = SKCropNode::cropNode();
        crop->setPosition({115, 45});
        auto mask = SKShapeNode::shapeNodeWithCircleOfRadius(28);
        mask->setFillColor(UIColor::whiteColor());
        // A zero width keeps a stroke from adding to the mask, so its edge stays at radius 28.
        mask->setLineWidth(0);
        crop->setMaskNode(mask);
        auto stripes = SKSpriteNode::spriteNodeWithTexture(SKTexture::textureWithImage(stripesImage(80, 80)));
        // An 80 by 80 square covers a circle of radius 40 at any angle, so the turned stripes fill
        // the whole mask and no corner of the square shows.
        stripes->setZRotation(std::numbers::pi / 4);
        crop->addChild(stripes);
        scene->addChild(crop);

        // A half-transparent group: its child fades with it.
        auto group = SKNode::node();
        // The white child has full alpha itself, so half of it comes from here: over the scene
        // colour it ends near (0.55, 0.56, 0.65).
        group->setAlpha(0.5);
        group->setPosition({175, 45});
        auto square = SKSpriteNode::spriteNodeWithColor(UIColor::whiteColor(), {30, 30});
        group->addChild(square);
        scene->addChild(group);

        auto sparks = SKEmitterNode::emitterNode();
        sparks->setPosition({175, 100});
        sparks->setParticleBirthRate(40);
        // At 40 a second the twelfth particle is out after about 0.3 seconds, and the lifetime of
        // 10 keeps the early ones from dying before the picture is taken.
        sparks->setNumParticlesToEmit(12);
        sparks->setParticleLifetime(10);
        sparks->setParticleSpeed(30);
        sparks->setEmissionAngleRange(2 * std::numbers::pi);
        sparks->setParticleSize({4, 4});
        sparks->setParticleColor(UIColor(1, 1, 0.4, 1));
        // Running the emitter ahead gives the first frame particles that have already spread, up
        // to 0.5 * 30 = 15 points from the centre. The settings above must come first, since the
        // particles are made from them.
        sparks->advanceSimulationTime(0.5);
        scene->addChild(sparks);

        // The block's local pointers end with it, so the scene and its nodes live on through the
        // view and the window that holds it.
        view->presentScene(scene);
        window.addSubview(view);
    };
    LAUNCH_OR_SKIP(delegate);
    EXPECT_TRUE(matchesGoldenImage(driver->screenshot(), "host_sprites"));
}

} // namespace
