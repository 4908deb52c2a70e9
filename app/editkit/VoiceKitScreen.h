#pragma once
// "voice": the sound editor's voice changer over a spoken sample, for listening: play the sample, then each
// of the seven preset voices, or a free pitch and speed set with two sliders. Each change is logged.

#include "platform/ui/UIViewController.h"

#include <memory>
#include <string>
#include <vector>

class AVAudioPlayer;
class UILabel;
class UISlider;

class VoiceKitScreen : public UIViewController {
public:
    static std::shared_ptr<UIViewController> make(const std::vector<std::string>& arguments);

    void viewDidLoad() override;

    // The sample every change starts from: the bundle's spoken phrase, or generated tones without it.
    const std::string& samplePath() const { return samplePath_; }
    // Runs a preset (1 … 7) or, with 0, the free pitch and speed of the sliders, and plays the result.
    void playChange(int changeType);
    void playSample();

private:
    void addButton(const std::string& title, CGRect frame, std::function<void()> action);
    void play(const std::string& path, const std::string& what);
    void updateFreeLabel();

    std::string samplePath_;
    std::shared_ptr<AVAudioPlayer> player_;
    std::shared_ptr<UILabel> statusLabel_;
    std::shared_ptr<UILabel> freeLabel_;
    std::shared_ptr<UISlider> pitchSlider_;
    std::shared_ptr<UISlider> speedSlider_;
};
