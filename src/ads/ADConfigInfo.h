#pragma once
// Every setting the remote ad configuration can change, each with a built-in default. The configuration
// client writes them and saves the object in user defaults as a keyed archive; each launch starts from
// that archive, so the last configuration received stays in force until a new one arrives.
// Read and written on the main thread; only creation is safe from any thread.

#include "platform/core/KeyedArchive.h"
#include "platform/core/Value.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class ADConfigInfo : public Coding {
public:
    // The user-defaults key of the archive.
    static constexpr const char* kADConfigInfoKey = "kADConfigInfoKey-11223345";

    // The one object of the process, read from the archive at first use (defaults when there is none).
    static ADConfigInfo& sharedInstance();
    static std::shared_ptr<ADConfigInfo> sharedInstancePtr();
    // The next sharedInstance() reads user defaults again, as after a relaunch.
    static void resetForTesting();

    // The built-in defaults.
    ADConfigInfo();

    // Archives the object into user defaults; the previous archive stays when archiving yields nothing.
    void saveData();

    void encodeWithCoder(KeyedArchiver& coder) const override;
    // Starts from zero values, not from the defaults: a key missing from the archive reads 0, NO or nil,
    // except the address arrays, the vendor list and the mail address, which are repaired.
    bool initWithCoder(const KeyedUnarchiver& coder) override;

    double usesUntilPrompt() const { return usesUntilPrompt_; }
    void setUsesUntilPrompt(double v) { usesUntilPrompt_ = v; }
    bool enableDispatchFlow() const { return enableDispatchFlow_; }
    void setEnableDispatchFlow(bool v) { enableDispatchFlow_ = v; }
    bool disableBanner() const { return disableBanner_; }
    void setDisableBanner(bool v) { disableBanner_ = v; }
    bool disableSplashInterstitial() const { return disableSplashInterstitial_; }
    void setDisableSplashInterstitial(bool v) { disableSplashInterstitial_ = v; }
    bool disableTimerInterstitial() const { return disableTimerInterstitial_; }
    void setDisableTimerInterstitial(bool v) { disableTimerInterstitial_ = v; }
    bool disableShareInterstitial() const { return disableShareInterstitial_; }
    void setDisableShareInterstitial(bool v) { disableShareInterstitial_ = v; }
    bool hitCountBased() const { return hitCountBased_; }
    void setHitCountBased(bool v) { hitCountBased_ = v; }
    // Bit mask: 1 AdMob at launch, 2 StartApp splash, 8 GDT splash, 4 AdMob otherwise, 16 GDT otherwise.
    std::int64_t interstitialSource() const { return interstitialSource_; }
    void setInterstitialSource(std::int64_t v) { interstitialSource_ = v; }
    double interstitialTimeInterval() const { return interstitialTimeInterval_; }
    void setInterstitialTimeInterval(double v) { interstitialTimeInterval_ = v; }
    std::int64_t interstitialMaxShowCount() const { return interstitialMaxShowCount_; }
    void setInterstitialMaxShowCount(std::int64_t v) { interstitialMaxShowCount_ = v; }
    double nativeADTimeInterval() const { return nativeADTimeInterval_; }
    void setNativeADTimeInterval(double v) { nativeADTimeInterval_ = v; }
    std::int64_t interstitialModulo() const { return interstitialModulo_; }
    void setInterstitialModulo(std::int64_t v) { interstitialModulo_ = v; }
    std::int64_t interstitialChinaModulo() const { return interstitialChinaModulo_; }
    void setInterstitialChinaModulo(std::int64_t v) { interstitialChinaModulo_ = v; }
    std::int64_t videoInterstitialModulo() const { return videoInterstitialModulo_; }
    void setVideoInterstitialModulo(std::int64_t v) { videoInterstitialModulo_ = v; }
    std::int64_t videoInterstitialChinaModulo() const { return videoInterstitialChinaModulo_; }
    void setVideoInterstitialChinaModulo(std::int64_t v) { videoInterstitialChinaModulo_ = v; }
    double firstShowInterval() const { return firstShowInterval_; }
    void setFirstShowInterval(double v) { firstShowInterval_ = v; }
    double autoShowInterval() const { return autoShowInterval_; }
    void setAutoShowInterval(double v) { autoShowInterval_ = v; }
    bool disableRecommended() const { return disableRecommended_; }
    void setDisableRecommended(bool v) { disableRecommended_ = v; }
    std::int32_t recommendedShowType() const { return recommendedShowType_; }
    void setRecommendedShowType(std::int32_t v) { recommendedShowType_ = v; }
    const ValueArray& recommendedVendorIDs() const { return recommendedVendorIDs_; }
    void setRecommendedVendorIDs(ValueArray v) { recommendedVendorIDs_ = std::move(v); }
    const std::string& email() const { return email_; }
    void setEmail(std::string v) { email_ = std::move(v); }
    const std::optional<std::string>& feedbackMessage() const { return feedbackMessage_; }
    void setFeedbackMessage(std::optional<std::string> v) { feedbackMessage_ = std::move(v); }
    bool disableGameCenter() const { return disableGameCenter_; }
    void setDisableGameCenter(bool v) { disableGameCenter_ = v; }
    const std::vector<std::string>& materialIPs() const { return materialIPs_; }
    void setMaterialIPs(std::vector<std::string> v) { materialIPs_ = std::move(v); }
    bool materialBackupWithS3() const { return materialBackupWithS3_; }
    void setMaterialBackupWithS3(bool v) { materialBackupWithS3_ = v; }
    const std::vector<std::string>& serviceIPs() const { return serviceIPs_; }
    void setServiceIPs(std::vector<std::string> v) { serviceIPs_ = std::move(v); }

    // The maker's feedback address: the "FeedbackEmail" setting.
    static std::string defaultEmail();

private:
    double usesUntilPrompt_ = 5.0;
    bool enableDispatchFlow_ = false;
    bool disableBanner_ = false;
    bool disableSplashInterstitial_ = true;
    bool disableTimerInterstitial_ = true;
    bool disableShareInterstitial_ = false;
    bool hitCountBased_ = false;
    std::int64_t interstitialSource_ = 5;
    double interstitialTimeInterval_ = 45.0;
    std::int64_t interstitialMaxShowCount_ = 100;
    double nativeADTimeInterval_ = 600.0;
    std::int64_t interstitialModulo_ = 4;
    std::int64_t interstitialChinaModulo_ = 2;
    std::int64_t videoInterstitialModulo_ = 4;
    std::int64_t videoInterstitialChinaModulo_ = 4;
    double firstShowInterval_ = 480.0;
    double autoShowInterval_ = 480.0;
    bool disableRecommended_ = false;
    std::int32_t recommendedShowType_ = 1;
    ValueArray recommendedVendorIDs_;
    std::string email_;
    std::optional<std::string> feedbackMessage_;
    bool disableGameCenter_ = false;
    std::vector<std::string> materialIPs_;
    bool materialBackupWithS3_ = true;
    std::vector<std::string> serviceIPs_;
};
