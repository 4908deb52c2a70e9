/*
 * Lays out a column of buttons and two sliders, and plays a voice sample as it is or altered. The
 * sample's path is settled first in viewDidLoad, and each change starts from that file rather than
 * from the previous result, so changes do not pile up. Taps go to playSample or playChange, which
 * both hand a file path to play. The screen keeps one player there, so a new sound replaces the
 * one before. The sliders themselves hold the free pitch and speed, which playChange reads at the
 * tap.
 */
#include "VoiceKitScreen.h"

#include "EditKitSample.h"

#include "editing/SoundEditor/SoundEditor.h"
#include "editing/SoundEditor/SoundStretch/WavOutFile.h"
#include "platform/core/Bundle.h"
#include "platform/core/FileSystem.h"
#include "platform/core/Log.h"
#include "platform/core/Sandbox.h"
#include "platform/graphics/UIFont.h"
#include "platform/media/AVAudioPlayer.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UIScreen.h"
#include "platform/ui/UISlider.h"

#include <algorithm>
#include <cmath>
#include <fmt/format.h>
#include <numbers>
#include <stdexcept>

namespace {

// Indexed by change type less one, so the order must follow the preset numbers passed to the
// editor: type 3 reads entry 2.
const char* const kVoicePresetTitles[] = {
    "1  Pitch 2 semitones down", "2  Pitch 7 semitones up", "3  Rate +50 %",  "4  Pitch 11 semitones up",
    "5  Pitch 6 semitones down", "6  Tempo +70 %",          "7  Tempo -50 %",
};

// Three rising tones with gaps, when the bundle has no spoken phrase: pitch and tempo still show.
std::string writeVoiceToneSample() {
    std::string path = FileSystem::joinPath(Sandbox::tmpDirectory(), "editkit-voice-tones.wav");
    const int rate = 22050;
    std::vector<float> samples;
    for (double frequency : {262.0, 330.0, 392.0}) {
        // Each tone is 11025 samples, half a second, and holds a whole number of cycles (262 Hz
        // gives 131), so it ends near zero and runs into the silence without a click. With the
        // 2756 silent samples after each tone, the three make 41343 samples, about 1.9 s.
        for (int i = 0; i < rate / 2; ++i)
            samples.push_back(float(0.4 * std::sin(2 * std::numbers::pi * frequency * i / rate)));
        samples.insert(samples.end(), rate / 8, 0.0f);
    }
    try {
        WavOutFile out(path, rate, 16, 1);
        out.write(samples.data(), int(samples.size()));
        out.close();
    } catch (const std::runtime_error& error) {
        TLOG_ERROR("editkit: the tone sample could not be written: {}", error.what());
    }
    // The path is returned even after a failed write, so the screen still opens and a tap reports
    // what cannot be played.
    return path;
}

} // namespace

std::shared_ptr<UIViewController> VoiceKitScreen::make(const std::vector<std::string>&) {
    return std::make_shared<VoiceKitScreen>();
}

void VoiceKitScreen::viewDidLoad() {
    const CGRect bounds = UIScreen::mainScreen().bounds();
    const CGFloat width = bounds.size.width;
    view()->setBackgroundColor(UIColor::colorWithWhite(0.95, 1));

    auto sample = Bundle::mainBundle().pathForResource("editkit-voice", "wav");
    samplePath_ = sample ? *sample : writeVoiceToneSample();

    auto title = UILabel::create(CGRectMake(80, 24, width - 160, 32));
    title->setText("Voice changer");
    title->setFont(UIFont::boldSystemFontOfSize(20));
    title->setTextAlignment(NSTextAlignment::Center);
    view()->addSubview(title);

    // Eight rows of buttons share what the title and the free controls below leave (272 points), up to 40
    // each.
    const CGFloat left = 24, rowWidth = width - 48;
    // A 568-point high screen gives (568 - 272) / 8 - 4 = 33 points a row; at 736 points the sum
    // gives 54 and the limit of 40 holds.
    const CGFloat rowHeight = std::min<CGFloat>(40, (bounds.size.height - 272) / 8 - 4);
    CGFloat y = 72;
    addButton("Play the sample", CGRectMake(left, y, rowWidth, rowHeight), [this] { playSample(); });
    y += rowHeight + 12;
    for (int type = 1; type <= 7; ++type) {
        // The type is captured by value, since the loop variable is gone by the time of a tap; the
        // screen is captured as a plain pointer and must still exist then.
        addButton(kVoicePresetTitles[type - 1], CGRectMake(left, y, rowWidth, rowHeight),
                  [this, type] { playChange(type); });
        y += rowHeight + 4;
    }

    y += 12;
    freeLabel_ = UILabel::create(CGRectMake(left, y, rowWidth, 24));
    view()->addSubview(freeLabel_);
    y += 28;
    pitchSlider_ = UISlider::create(CGRectMake(left, y, rowWidth, 32));
    pitchSlider_->setMinimumValue(-12);
    pitchSlider_->setMaximumValue(12);
    pitchSlider_->setValue(4);
    y += 40;
    speedSlider_ = UISlider::create(CGRectMake(left, y, rowWidth, 32));
    speedSlider_->setMinimumValue(-50);
    speedSlider_->setMaximumValue(100);
    speedSlider_->setValue(-20);
    for (const auto& slider : {pitchSlider_, speedSlider_}) {
        slider->addTarget(
            this, [this](UIControl&, UIEvent*) { updateFreeLabel(); }, UIControlEventValueChanged);
        view()->addSubview(slider);
    }
    // Fills the label for the starting values; it reads both sliders and writes the label, so all
    // three must exist by now.
    updateFreeLabel();
    y += 44;
    addButton("Play free pitch and speed", CGRectMake(left, y, rowWidth, rowHeight),
              [this] { playChange(0); });
    y += rowHeight + 16;

    // Two lines of 13 points, kept on the screen where the rows leave little room.
    statusLabel_ =
        UILabel::create(CGRectMake(left, std::min<CGFloat>(y, bounds.size.height - 36), rowWidth, 34));
    statusLabel_->setNumberOfLines(2);
    statusLabel_->setFont(UIFont::systemFontOfSize(13));
    statusLabel_->setText("Tap a voice to hear the sample changed.");
    view()->addSubview(statusLabel_);
    EditKitSample::addBackButton(*view());
}

void VoiceKitScreen::addButton(const std::string& title, CGRect frame, std::function<void()> action) {
    EditKitSample::addButton(*view(), frame, title, std::move(action))
        ->setBackgroundColor(UIColor::whiteColor());
}

void VoiceKitScreen::updateFreeLabel() {
    // Whole steps: the sliders' raw values would print long decimals.
    pitchSlider_->setValue(std::round(pitchSlider_->value() * 2) / 2);
    // Pitch snaps to halves (3.3 becomes 3.5) and speed to fives (-22 becomes -20). Writing the
    // values back into the sliders makes playChange use just what the label shows.
    speedSlider_->setValue(std::round(speedSlider_->value() / 5) * 5);
    freeLabel_->setText(
        fmt::format("Free: pitch {:+.1f}, speed {:+.0f} %", pitchSlider_->value(), speedSlider_->value()));
}

void VoiceKitScreen::playSample() {
    play(samplePath_, "the sample");
}

// Takes 0 to 7 only, as other numbers would index outside the titles. The editor returns the path
// of the changed file, or nothing when it made none.
void VoiceKitScreen::playChange(int changeType) {
    std::optional<std::string> changed;
    std::string what;
    if (changeType == 0) {
        float pitch = pitchSlider_->value(), speed = speedSlider_->value();
        changed = SoundEditor::voiceChangeWithOriginVoice(samplePath_, pitch, speed);
        what = fmt::format("pitch {:+.1f}, speed {:+.0f} %", pitch, speed);
    } else {
        changed = SoundEditor::voiceChangeWithOriginVoice(samplePath_, changeType);
        what = kVoicePresetTitles[changeType - 1];
    }
    // Returning before play leaves a sound that is already playing undisturbed.
    if (!changed) {
        TLOG_INFO("editkit: the voice change \"{}\" gave no sound", what);
        statusLabel_->setText("No sound for " + what);
        return;
    }
    TLOG_INFO("editkit: voice change \"{}\" wrote {}", what, *changed);
    play(*changed, what);
}

void VoiceKitScreen::play(const std::string& path, const std::string& what) {
    // The old sound stops even if the new file then fails to open; that failure leaves the player
    // null, hence the check here on the next call.
    if (player_) player_->stop();
    std::string error;
    player_ = AVAudioPlayer::playerWithContentsOfURL(path, &error);
    if (!player_ || !player_->play()) {
        statusLabel_->setText("Cannot play " + what + ": " + error);
        return;
    }
    TLOG_INFO("editkit: playing {} ({:.2f} s)", what, player_->duration());
    statusLabel_->setText(fmt::format("Playing {} ({:.2f} s)", what, player_->duration()));
}
