#pragma once
// One clip's window in a multi-clip cut of the video editor.

#include "platform/media/CMTime.h"

class VideoEditorTime {
public:
    CMTime startTime() const { return startTime_; }
    void setStartTime(CMTime time) { startTime_ = time; }
    CMTime endTime() const { return endTime_; }
    void setEndTime(CMTime time) { endTime_ = time; }

private:
    CMTime startTime_ = kCMTimeZero;
    CMTime endTime_ = kCMTimeZero;
};
