// The GPU limits the app's GL code sees are the profile's device's, whatever this machine's driver allows.
#include "GLTestSupport.h"

#include <GLES2/gl2.h>

#include <algorithm>

#include "platform/core/DeviceProfile.h"
#include "platform/gl/GLDeviceLimits.h"

namespace {

class GLDeviceLimitsTest : public GLTest {
protected:
    void TearDown() override {
        DeviceProfile::resetForTesting();
        GLTest::TearDown();
    }
};

// This machine's driver (llvmpipe) allows more than any phone: what the app sees is the device's figure.
TEST_F(GLDeviceLimitsTest, EachProfileAnswersItsDevicesLimits) {
    struct Case {
        const char* device;
        int limit;
    };
    const Case cases[] = {{"iphone6plus", 4096}, {"ipad", 4096}, {"iphone4", 2048}};
    GLint driverTexture = 0, driverRenderbuffer = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &driverTexture);
    glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &driverRenderbuffer);
    if (std::min(driverTexture, driverRenderbuffer) < 4096) GTEST_SKIP() << "A driver below a phone's limits";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.device);
        DeviceProfile::setCurrent(*DeviceProfile::named(c.device));
        EXPECT_EQ(GLDeviceLimits::maxTextureSize(), c.limit);
        EXPECT_EQ(GLDeviceLimits::maxRenderbufferSize(), c.limit);
    }
}

TEST(GLDeviceLimitsWithoutContextTest, WithoutAContextTheDevicesFigureStands) {
    DeviceProfile::setCurrent(*DeviceProfile::named("iphone4"));
    EXPECT_EQ(GLDeviceLimits::maxRenderbufferSize(), 2048);
    EXPECT_EQ(GLDeviceLimits::maxTextureSize(), 2048);
    DeviceProfile::resetForTesting();
}

} // namespace
