// The GPU limits the app's GL code sees are the profile's device's, whatever this machine's driver allows.
#include "GLTestSupport.h"

#include <GLES2/gl2.h>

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

TEST_F(GLDeviceLimitsTest, EachProfileAnswersItsDevicesLimits) {
    struct Case {
        const char* device;
        int limit;
    };
    const Case cases[] = {{"iphone6plus", 4096}, {"ipad", 4096}, {"iphone4", 2048}};
    GLint driverTexture = 0, driverRenderbuffer = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &driverTexture);
    glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &driverRenderbuffer);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.device);
        DeviceProfile::setCurrent(*DeviceProfile::named(c.device));
        // A driver below the device's figure (none here, but a desktop's might be) wins: storage above it
        // fails whatever the device allows.
        const int texture = std::min(c.limit, int(driverTexture));
        const int renderbuffer = std::min(c.limit, int(driverRenderbuffer));
        EXPECT_EQ(GLDeviceLimits::maxTextureSize(), texture);
        EXPECT_EQ(GLDeviceLimits::maxRenderbufferSize(), renderbuffer);
    }
}

TEST(GLDeviceLimitsWithoutContextTest, WithoutAContextTheDevicesFigureStands) {
    DeviceProfile::setCurrent(*DeviceProfile::named("iphone4"));
    EXPECT_EQ(GLDeviceLimits::maxRenderbufferSize(), 2048);
    EXPECT_EQ(GLDeviceLimits::maxTextureSize(), 2048);
    DeviceProfile::resetForTesting();
}

} // namespace
