#pragma once
// Driving a scene through the host's finger, for tests that launch an app with HostTestDriver: where a node
// is on the screen, a tap on it, and the picture kept for a look.

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "platform/core/FileSystem.h"
#include "platform/graphics/UIImage.h"
#include "platform/host/HostTestDriver.h"
#include "platform/sprite/SKNode.h"
#include "platform/sprite/SKScene.h"
#include "platform/sprite/SKView.h"

namespace hostdriving {

// The centre of a node's accumulated frame in its window's points; the node's scene must be shown.
inline CGPoint screenPoint(const SKNode& node) {
    auto scene = node.scene();
    if (!scene || !scene->view()) return CGPointZero;
    const CGRect frame = node.calculateAccumulatedFrame();
    CGPoint centre = CGPointMake(CGRectGetMidX(frame), CGRectGetMidY(frame));
    if (auto parent = node.parent()) centre = scene->convertPointFromNode(centre, *parent);
    return scene->view()->convertPointToWindow(scene->convertPointToView(centre));
}

// Down and up at the node's centre, then two frames for what the tap starts.
inline void tapNode(HostTestDriver& driver, const std::shared_ptr<SKNode>& node) {
    ASSERT_TRUE(node);
    ASSERT_TRUE(node->scene() && node->scene()->view()) << "the node's scene is not shown";
    driver.tap(screenPoint(*node));
    driver.step(1.0 / 30);
}

// The picture now, also written as <name>.png under $TAVIK_SCREENSHOT_DIR when that is set.
inline void snapshot(HostTestDriver& driver, const std::string& name) {
    auto image = driver.screenshot();
    ASSERT_TRUE(image);
    if (const char* dir = std::getenv("TAVIK_SCREENSHOT_DIR")) {
        FileSystem::writeFileAtomically(std::string(dir) + "/" + name + ".png",
                                        UIImagePNGRepresentation(image));
    }
}

} // namespace hostdriving
