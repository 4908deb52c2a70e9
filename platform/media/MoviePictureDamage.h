#pragma once
// A tally of the pictures a movie's decoder gave and of those damaged as a viewer sees them, and whether the
// file could be read to its end. A picture is damaged when the decoder reports it so (concealed, or refused
// whole), and so is every picture after one until the next key picture: they are decoded from it, and the
// decoder passes on its smear without a word. Damaged pictures decode to stale or smeared concealment that
// looks like the movie: a reader counts them so that a few are said in one line with the result, and more
// than kMaxDamagedShare of them fail the work rather than pass for a clean movie. Pictures are counted in
// the order the decoder gives them.
//
//     MoviePictureDamage damage;
//     ... damage.countPicture(*frame) for each picture, damage.countRefusedPacket() for each refused one ...
//     ... damage.readFailed(why) when the file ends before its index says ...
//     if (!damage.acceptable()) fail(damage.summary());
//     else if (damage.damaged() > 0) TLOG_WARN("... {}", damage.summary());

#include <cstddef>
#include <string>

struct AVFrame;

class MoviePictureDamage {
public:
    // Past this share of damaged pictures a movie is refused: a damaged packet now and then (a stream cut
    // from a broadcast, a flipped bit) is concealed well, a tenth of the movie no longer is.
    static constexpr double kMaxDamagedShare = 0.1;

    // A picture the decoder gave: damaged when the decoder flags it corrupt or concealed errors in it, or
    // when a picture since the last key picture was damaged; a clean key picture ends that.
    void countPicture(const AVFrame& frame);
    // A packet the decoder refused: its picture is lost, and the pictures decoded after it are damaged until
    // the next key picture.
    void countRefusedPacket() { countDamaged(); }
    // The file could not be read on (a read error, a file cut short): `why` in a few words.
    void readFailed(std::string why);

    std::size_t pictures() const { return pictures_; }
    std::size_t damaged() const { return damaged_; }
    const std::string& readFailure() const { return readFailure_; }
    // Read to its end, with at most kMaxDamagedShare of its pictures damaged.
    bool acceptable() const;
    // "3 of 90 pictures were damaged", or why the file could not be read on.
    std::string summary() const;
    // Adds another stream's tally (an export reads several).
    void add(const MoviePictureDamage& other);

private:
    void countDamaged() {
        ++pictures_;
        ++damaged_;
        spoiled_ = true;
    }

    std::size_t pictures_ = 0;
    std::size_t damaged_ = 0;
    std::string readFailure_;
    // A damaged picture came since the last key picture: the pictures decoded from it are damaged too.
    bool spoiled_ = false;
};
