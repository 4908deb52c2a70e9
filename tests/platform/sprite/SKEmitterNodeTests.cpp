/*
 * Steps emitters inside a scene, then counts their live particles and reads the positions and
 * velocities they were given. The random source is seeded first so that a run can be repeated. The
 * first stepped frame has no elapsed time, so births begin on the second.
 */
#include <gtest/gtest.h>

#include "SpriteTestSupport.h"
#include "platform/core/Random.h"
#include "platform/sprite/SKEmitterNode.h"

TEST(SKEmitterNode, EmitsAtItsBirthRateUpToItsLimitAndParticlesDieAtTheirLifetime) {
    Random::seed(7);
    auto scene = SKScene::sceneWithSize({400, 400});
    auto emitter = SKEmitterNode::emitterNode();
    emitter->setParticleBirthRate(1000);
    emitter->setNumParticlesToEmit(30);
    emitter->setParticleLifetime(2);
    emitter->setParticleSpeed(120);
    // The range is the full width around the speed: 120 plus or minus 30, hence the limits 90 and
    // 150 below.
    emitter->setParticleSpeedRange(60);
    emitter->setEmissionAngle(0);
    emitter->setParticleAlpha(0.9);
    emitter->setParticleAlphaSpeed(-0.5);
    emitter->setPosition({100, 100});
    scene->addChild(emitter);
    FrameDriver driver(scene);
    driver.steps(2);
    EXPECT_EQ(emitter->particleCount(), 16u); // 1000/s over one 1/60 s step
    driver.steps(2);
    // Three timed steps would give 50 births, so the count stops at the limit of 30.
    EXPECT_EQ(emitter->particleCount(), 30u);
    for (const auto& p : emitter->particles()) {
        EXPECT_GE(p.velocity.dx, 90);
        EXPECT_LE(p.velocity.dx, 150);
        EXPECT_NEAR(p.velocity.dy, 0, 1e-9);
        EXPECT_GT(p.position.x, 0); // moving right, in the emitter's space
    }
    // The births were over within the first few frames, so all lifetimes of 2 s have run out by
    // now.
    driver.runUntil(2.1);
    EXPECT_EQ(emitter->particleCount(), 0u);
    // The reset also clears the tally of emitted particles; otherwise the limit, already used up,
    // would allow no more births.
    emitter->resetSimulation();
    emitter->advanceSimulationTime(0.1);
    EXPECT_EQ(emitter->particleCount(), 30u);
}

TEST(SKEmitterNode, ParticlesWithATargetStayWhereTheyWereBorn) {
    Random::seed(1);
    auto scene = SKScene::sceneWithSize({400, 400});
    auto emitter = SKEmitterNode::emitterNode();
    emitter->setParticleBirthRate(100); // 1.67 per frame
    emitter->setParticleLifetime(10);
    emitter->setTargetNode(scene);
    emitter->setPosition({50, 50});
    scene->addChild(emitter);
    FrameDriver driver(scene);
    driver.steps(2);
    ASSERT_EQ(emitter->particleCount(), 1u);
    emitter->setPosition({300, 300});
    // The particle born at (50, 50) has no speed set and must stay, while those born after the
    // move start at (300, 300).
    driver.steps(1);
    EXPECT_EQ(emitter->particleSpaceNode(), scene);
    EXPECT_EQ(emitter->particles()[0].position, CGPointMake(50, 50));
    EXPECT_EQ(emitter->particles()[1].position, CGPointMake(300, 300));
}
