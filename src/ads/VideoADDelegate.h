#pragma once
// Told when a rewarded video has been completed, by the video-ad facade and by each network's wrapper.

class VideoADDelegate {
public:
    virtual ~VideoADDelegate() = default;
    virtual void didCompleteVideoAD() = 0;
};
