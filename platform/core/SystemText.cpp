#include "platform/core/SystemText.h"

#include <map>
#include <mutex>
#include <set>

#include "platform/core/Log.h"
#include "platform/core/UserDefaults.h"

namespace {

// The Simplified Chinese the system shows for each English text of its screens. Names of services that keep
// their Latin name in Chinese (QQ, App Store, Game Center) are rows too, so that a missing row is noticed.
const std::map<std::string, std::string, std::less<>>& chineseTexts() {
    static const std::map<std::string, std::string, std::less<>> texts = {
        // Share sheets.
        {"Share to", "分享到"},
        {"Share", "分享"},
        {"WeChat", "微信"},
        {"Moments", "朋友圈"},
        {"QQ", "QQ"},
        {"Weibo", "新浪微博"},
        {"SMS", "短信"},
        {"Email", "邮件"},
        {"Renren", "人人网"},
        {"Message", "信息"},
        {"Mail", "邮件"},
        {"Copy", "拷贝"},
        {"Save Image", "存储图像"},
        {"Like", "赞"},
        {"Log in with Facebook", "通过 Facebook 登录"},
        // Buttons every screen shares.
        {"Cancel", "取消"},
        {"Done", "完成"},
        {"OK", "好"},
        {"Close", "关闭"},
        {"Send", "发送"},
        {"Tap to close", "轻点以关闭"},
        {"Loading...", "正在载入…"},
        // Composers.
        {"New Message", "新信息"},
        {"To:", "收件人："},
        {"Subject:", "主题："},
        // Game Center.
        {"Game Center", "Game Center"},
        {"Leaderboards", "排行榜"},
        {"Achievements", "成就"},
        {"Challenges", "挑战"},
        {"Sign In", "登录"},
        {"Sign in as", "登录为"},
        {"Signed in", "已登录"},
        {"Not signed in", "未登录"},
        {"Completed", "已完成"},
        {"No scores yet", "尚无分数"},
        {"No achievements yet", "尚无成就"},
        {"Finding players...", "正在寻找玩家…"},
        // The store page.
        {"App Store", "App Store"},
        {"Product id", "产品 ID"},
        {"Cannot connect to App Store", "无法连接到 App Store"},
        // Camera and photo library.
        {"Library", "照片图库"},
        {"Retake", "重拍"},
        {"Use Photo", "使用照片"},
        {"Capture", "拍摄"},
        {"Don't Allow", "不允许"},
        {"Would Like to Access Your Photos", "想访问您的照片"},
    };
    return texts;
}

} // namespace

bool SystemText::isChinese() {
    const Value languages = UserDefaults::standardUserDefaults().objectForKey("AppleLanguages");
    if (!languages.isArray()) return false;
    const Value& first = languages.at(0);
    return first.isString() && first.string().starts_with("zh");
}

std::string SystemText::localized(std::string_view english) {
    if (!isChinese()) return std::string(english);
    const auto& texts = chineseTexts();
    if (auto found = texts.find(english); found != texts.end()) return found->second;
    static std::mutex mutex;
    static std::set<std::string, std::less<>> reported;
    std::lock_guard lock(mutex);
    if (reported.emplace(english).second) TLOG_WARN("[SystemText] No Chinese for \"{}\"", english);
    return std::string(english);
}
