#include "platform/gl/GLDeviceLimits.h"

#include <GLES2/gl2.h>
#include <algorithm>

#include "platform/core/DeviceProfile.h"
#include "platform/gl/GLErrors.h"

namespace {

// The device's figure, lowered to the driver's where the driver cannot reach it: a storage call above the
// driver's limit fails whatever the device would allow.
int deviceLimit(int device, GLenum driverName) {
    if (!GLErrors::hasCurrentContext()) return device;
    GLint driver = 0;
    glGetIntegerv(driverName, &driver);
    return driver > 0 ? std::min(device, int(driver)) : device;
}

} // namespace

namespace GLDeviceLimits {

int maxTextureSize() {
    return deviceLimit(DeviceProfile::current().maxTextureSize, GL_MAX_TEXTURE_SIZE);
}

int maxRenderbufferSize() {
    return deviceLimit(DeviceProfile::current().maxRenderbufferSize, GL_MAX_RENDERBUFFER_SIZE);
}

} // namespace GLDeviceLimits
