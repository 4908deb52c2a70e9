#pragma once
// The GPU limits of the device the process stands for (the current DeviceProfile), which the app's GL code
// sees in place of this machine's: a desktop driver or llvmpipe allows 16384-pixel render buffers, a phone
// 4096 (the iPhone 4 class 2048), and the app's clamps are written against the phone's figure.
//
//     const int side = GLDeviceLimits::maxRenderbufferSize();   // 4096 on the iPhone 6 Plus profile

namespace GLDeviceLimits {

// The device's largest texture side, in pixels; never more than the current context's driver allows.
int maxTextureSize();
// The device's largest render-buffer side, in pixels; never more than the current context's driver allows.
int maxRenderbufferSize();

} // namespace GLDeviceLimits
