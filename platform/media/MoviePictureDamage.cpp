/*
 * Counts each picture once, clean or damaged, with one flag carrying damage forward between calls,
 * and judges the totals together with the first read failure.
 */
#include "platform/media/MoviePictureDamage.h"

extern "C" {
#include <libavutil/frame.h>
}

namespace {

bool isKeyPicture(const AVFrame& frame) {
#ifdef AV_FRAME_FLAG_KEY
    return (frame.flags & AV_FRAME_FLAG_KEY) != 0;
#else
    return frame.key_frame != 0;
#endif
}

} // namespace

void MoviePictureDamage::countPicture(const AVFrame& frame) {
    if ((frame.flags & AV_FRAME_FLAG_CORRUPT) != 0 || frame.decode_error_flags != 0) {
        countDamaged();
        return;
    }
    // Reached only by a picture without errors of its own, so a damaged key picture does not end
    // the run.
    if (isKeyPicture(frame)) spoiled_ = false;
    ++pictures_;
    if (spoiled_) ++damaged_;
}

void MoviePictureDamage::readFailed(std::string why) {
    if (readFailure_.empty()) readFailure_ = std::move(why);
}

bool MoviePictureDamage::acceptable() const {
    // Multiplied rather than divided, so a tally of no pictures passes (0 <= 0); of 90 pictures, 9
    // damaged pass and 10 do not.
    return readFailure_.empty() && double(damaged_) <= kMaxDamagedShare * double(pictures_);
}

std::string MoviePictureDamage::summary() const {
    if (!readFailure_.empty()) return readFailure_;
    return std::to_string(damaged_) + " of " + std::to_string(pictures_) + " pictures were damaged";
}

void MoviePictureDamage::add(const MoviePictureDamage& other) {
    pictures_ += other.pictures_;
    damaged_ += other.damaged_;
    // An empty reason changes nothing, and one already held here stays. spoiled_ is not merged: it
    // follows one stream's picture order.
    readFailed(other.readFailure_);
}
