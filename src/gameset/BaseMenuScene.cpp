/*
 * Builds play scenes from game types and runs the icon grid that opens them. A caller adjusts the
 * class-level settings, calls setGameInfo for the layout and then drawMenus, which loads the game
 * lists, makes the scroll node and fills it with icons. Each game icon carries its type as its
 * node name; a tap comes back through scrollNode(), and showGame parses that name, has
 * getSceneByType make the scene and presents it. The slice functions decide which icons are drawn
 * and also which kind was tapped.
 */
#include "gameset/BaseMenuScene.h"

#include <algorithm>
#include <stdexcept>

#include "ads/ADConfigClient.h"
#include "ads/TavikAD.h"
#include "engine/GameConfigManager.h"
#include "engine/TavikScrollNode.h"
#include "engine/TavikSpriteNode.h"
#include "foundation/FolderUtility.h"
#include "foundation/UIDeviceHardware.h"
#include "foundation/UIInfo.h"
#include "gameset/BaseGameSetSharedObject.h"
#include "gameset/GameSetConfig.h"
#include "gameset/games/AABB/AABBScene.h"
#include "gameset/games/AcrossRoads/AcrossRoadsScene.h"
#include "gameset/games/DaroriraRava/DaroriraRavaScene.h"
#include "gameset/games/DizedeVazore/DizedeVazoreScene.h"
#include "gameset/games/DovodeDove/DovodeDoveScene.h"
#include "gameset/games/DozAvo/DozAvoScene.h"
#include "gameset/games/DozerOduz/DozerOduzScene.h"
#include "gameset/games/FillGrid/FillGridScene.h"
#include "gameset/games/RarodUver/RarodUverScene.h"
#include "gameset/games/RavavuRev/RavavuRevScene.h"
#include "gameset/games/ReredazeDuro/ReredazeDuroScene.h"
#include "gameset/games/RidodOdiva/RidodOdivaScene.h"
#include "gameset/games/RodorEreza/RodorErezaScene.h"
#include "gameset/games/RududAduvozEduze/RududAduvozEduzeScene.h"
#include "gameset/games/RuvevoDavar/RuvevoDavarScene.h"
#include "gameset/games/RuvoviReza/RuvoviRezaScene.h"
#include "gameset/games/RuvuvIvid/RuvuvIvidScene.h"
#include "gameset/games/SprinkleOfPong/SprinkleOfPongScene.h"
#include "gameset/games/UU/UUScene.h"
#include "gameset/games/VaduziRariz/VaduziRarizScene.h"
#include "gameset/games/VovAzar/VovAzarScene.h"
#include "gameset/games/ZURE/ZUREScene.h"
#include "gameset/games/ZadeDaduvAdar/ZadeDaduvAdarScene.h"
#include "gameset/games/ZaruVere/ZaruVereScene.h"
#include "gameset/games/ZavizOzezor/ZavizOzezor.h"
#include "gameset/games/ZivarOz/ZivarOzScene.h"
#include "gameset/games/ZododozuvEdo/ZododozuvEdoScene.h"
#include "gameset/games/ZovorIvi/ZovorIviScene.h"
#include "platform/core/Log.h"
#include "platform/core/Weakly.h"
#include "platform/sprite/SKAction.h"
#include "platform/sprite/SKView.h"
#include "platform/ui/UIScreen.h"
#include "platform/ui/UIView.h"

namespace {

bool& stickManSkin() {
    static bool use = true;
    return use;
}

struct Category {
    std::int64_t count = 0;
    std::int64_t current = 0;
};

Category& category() {
    static Category c;
    return c;
}

// The menu's class-level settings and its scroll memory, for the whole process.
struct MenuSettings {
    std::int64_t oneLineIconNum = 2;
    std::string gamePattern = "game";
    bool phoneAndPadIcons = false;
    bool png = true;
    bool appeared = false;
    CGPoint lastPosition = CGPointZero;
};

MenuSettings& menuSettings() {
    static MenuSettings settings;
    return settings;
}

// Falls back to the main screen when there is no root controller, no view, or a view with zero
// width or height.
CGSize sceneSize() {
    if (auto root = TavikAD::sharedInstance()) {
        if (const auto& view = root->view()) {
            const CGSize size = view->bounds().size;
            if (size.width > 0 && size.height > 0) return size;
        }
    }
    return UIScreen::mainScreen().bounds().size;
}

// The scene belongs to a shared_ptr before initWithSize runs, since shared_from_this works only
// from then on. When initWithSize returns false, the half-built scene is dropped and the caller
// gets nullptr.
template <class S, class... Args> std::shared_ptr<TavikScene> make(CGSize size, Args... args) {
    auto scene = std::make_shared<S>();
    if (!scene->initWithSize(size, args...)) return nullptr;
    return scene;
}

} // namespace

void BaseMenuScene::setUseStickManSkin(bool use) {
    stickManSkin() = use;
}

bool BaseMenuScene::useStickManSkin() {
    return stickManSkin();
}

// Both values are stored as given; getBasicIndex does the clamping. Set them before drawMenus and
// leave them alone while that menu is up, as scrollNode() reads them again to tell a
// cross-promotion item from a game.
void BaseMenuScene::setCategoryNum(std::int64_t categoryNum, std::int64_t currentCategory) {
    category() = Category{categoryNum, currentCategory};
}

std::int64_t BaseMenuScene::categoryNum() {
    return category().count;
}

std::int64_t BaseMenuScene::currentCategory() {
    return category().current;
}

void BaseMenuScene::resetForTesting() {
    stickManSkin() = true;
    category() = Category();
    menuSettings() = MenuSettings();
}

void BaseMenuScene::preloadSceneByType(GameSetGameType type) {
    if (type == kGameSetGameTypeDaroriraRava) DaroriraRavaScene::preload();
}

// Variants of one game share a scene class and differ in an argument: a mode, a flag, the type
// itself or a block count. nullptr can also mean that the scene's own initWithSize failed.
std::shared_ptr<TavikScene> BaseMenuScene::getSceneByType(GameSetGameType type) {
    const CGSize size = sceneSize();
    auto name = BaseGameSetSharedObject::gameEnglishNameByType(type);
    // Each skinned game takes the stick-man skin or its own; ZadeDaduvAdar numbers its stick-man skin 2.
    const std::int64_t skin = useStickManSkin() ? 1 : 0;
    // This runs before the type check, so a call that ends in nullptr still updates the five
    // classes. With the stick man on they get 1, 1, 1, 2 and 1, with it off 0.
    RududAduvozEduzeScene::setSkinType(skin);
    AABBScene::setSkinType(skin);
    VovAzarScene::setSkinType(skin);
    ZadeDaduvAdarScene::setSkinType(2 * skin);
    RavavuRevScene::setSkinType(skin);

    // Past this point name holds a value, as gameEnglishNameByType makes the same check; the *name
    // uses below depend on it.
    if (!isGameSetGameType(type)) {
        TLOG_ERROR("Unknown type: {}", type);
        return nullptr;
    }
    switch (type) {
    case kGameSetGameTypeAABB:
        // The score is looked up under the English name, so it is the same one in every interface
        // language.
        return make<AABBScene>(size, BaseGameSetSharedObject::instance()->scoreForKey(*name));
    case kGameSetGameTypeRadorEdidaz:
        return make<RududAduvozEduzeScene>(size, false);
    case kGameSetGameTypeVovAzar:
        return make<VovAzarScene>(size, VovAzarScene::kPlainMode);
    case kGameSetGameTypeVovAzarPlus:
        return make<VovAzarScene>(size, VovAzarScene::kPlusMode);
    case kGameSetGameTypeVovAzarDark:
        return make<VovAzarScene>(size, VovAzarScene::kDarkMode);
    case kGameSetGameTypeVovAzarDarkPlus:
        return make<VovAzarScene>(size, VovAzarScene::kDarkPlusMode);
    case kGameSetGameTypeRadorEdidazPlus:
        return make<RududAduvozEduzeScene>(size, true);
    case kGameSetGameTypeDaroriraRava:
        return make<DaroriraRavaScene>(size);
    case kGameSetGameTypeZadeDaduvAdar:
        return make<ZadeDaduvAdarScene>(size, ZadeDaduvAdarScene::kClimbMode);
    case kGameSetGameTypeRuvevoDavar:
        // The registry always asks for the ninja.
        return make<RuvevoDavarScene>(size, true);
    case kGameSetGameTypeDovodeDove:
        return make<DovodeDoveScene>(size, type);
    case kGameSetGameTypeRavavuRev:
        return make<RavavuRevScene>(size);
    case kGameSetGameTypeDozerOduz:
        return make<DozerOduzScene>(size);
    case kGameSetGameTypeVezuzAdor:
        return make<VaduziRarizScene>(size);
    case kGameSetGameTypeRarodUver:
        return make<RarodUverScene>(size);
    case kGameSetGameTypeRovuzuRava:
        return make<AcrossRoadsScene>(size);
    case kGameSetGameTypeDareDizu:
        return make<FillGridScene>(size);
    case kGameSetGameTypeRidodOdiva:
        return make<RidodOdivaScene>(size);
    case kGameSetGameTypeRuvoviReza:
        return make<RuvoviRezaScene>(size, type);
    case kGameSetGameTypeDiviZodi:
    case kGameSetGameTypeDiviZodiPlus:
        return make<ReredazeDuroScene>(size, type);
    case kGameSetGameTypeRuvuvIvid:
        return make<RuvuvIvidScene>(size);
    case kGameSetGameTypeZaruVere:
        return make<ZaruVereScene>(size);
    case kGameSetGameTypeSprinkleOfPong:
        return make<SprinkleOfPongScene>(size);
    case kGameSetGameTypeUU:
        return make<UUScene>(size, BaseGameSetSharedObject::instance()->scoreForKey(*name));
    case kGameSetGameTypeZURE:
        return make<ZUREScene>(size);
    case kGameSetGameTypeZododozuvEdo:
        return make<ZododozuvEdoScene>(size, BaseGameSetSharedObject::instance()->scoreForKey(*name));
    case kGameSetGameTypeZivarOz:
        return make<ZivarOzScene>(size, ZivarOzScene::kFirstLevel);
    case kGameSetGameTypeZovorIvi:
        return make<ZovorIviScene>(size, BaseGameSetSharedObject::instance()->scoreForKey(*name));
    case kGameSetGameTypeRodorEreza:
        return make<RodorErezaScene>(size);
    case kGameSetGameTypeRodorErezaPlus:
        return make<RodorErezaScene>(size, RodorErezaScene::kMaxBlocks);
    case kGameSetGameTypeDizedeVazore6:
    case kGameSetGameTypeDizedeVazore7:
    case kGameSetGameTypeDizedeVazore8:
        return make<DizedeVazoreScene>(size, type, DizedeVazoreScene::blockNumForType(type));
    case kGameSetGameTypeZavizOzezor:
    case kGameSetGameTypeZavizOzezorPlus:
        return make<ZavizOzezor>(size, type);
    case kGameSetGameTypeDozAvo:
        return make<DozAvoScene>(size);
    // Reached by types that are in the game table but have no case above; a new game needs both.
    default:
        break;
    }
    TLOG_ERROR("[BaseMenuScene] Game {} ({}) is not in this build", *name, type);
    return nullptr;
}

// ---- The menu's class-level settings

void BaseMenuScene::setOneLineIconNum(std::int64_t count) {
    menuSettings().oneLineIconNum = count;
}

std::int64_t BaseMenuScene::oneLineIconNum() {
    return menuSettings().oneLineIconNum;
}

void BaseMenuScene::setGamePattern(const std::string& pattern) {
    menuSettings().gamePattern = pattern;
}

const std::string& BaseMenuScene::gamePattern() {
    return menuSettings().gamePattern;
}

// A one-way switch: only resetForTesting turns it off again. Icon names are composed during
// drawing, so set it before drawMenus.
void BaseMenuScene::setIconHasPhoneAndPadVersion() {
    menuSettings().phoneAndPadIcons = true;
}

void BaseMenuScene::setIconIsPNG(bool png) {
    menuSettings().png = png;
}

bool BaseMenuScene::menuHasAppeared() {
    return menuSettings().appeared;
}

CGPoint BaseMenuScene::lastScrollLayerPosition() {
    return menuSettings().lastPosition;
}

// ---- The menu

bool BaseMenuScene::initWithSize(CGSize size) {
    if (!TavikScene::initWithSize(size)) return false;
    auto shared = BaseGameSetSharedObject::instance();
    setSoundEnabled(shared->soundEnabled());
    setClickSoundAction(shared->clickSoundAction());
    itemNodes_.clear();
    scrollPadding_ = 15;
    return true;
}

BaseMenuScene::~BaseMenuScene() {
    // The next menu opens where this one is left.
    if (scrollNode_) menuSettings().lastPosition = scrollNode_->scrollLayerPosition();
}

void BaseMenuScene::didMoveToView(const std::shared_ptr<SKView>& view) {
    TavikScene::didMoveToView(view);
    auto& settings = menuSettings();
    if (!settings.appeared) {
        // Set before the empty check, so a first menu without icons uses up the hint and the next
        // one goes straight to restoring the position.
        settings.appeared = true;
        if (itemNodes_.empty()) {
            TLOG_ERROR("Zero item...");
            return;
        }
        if (scrollNode_) scrollNode_->scrollBackAndForth(0.4, 0.6);
        return;
    }
    if (scrollNode_) scrollNode_->setScrollLayerPosition(settings.lastPosition);
}

bool BaseMenuScene::scrollWheel(CGPoint viewPoint, CGPoint delta) {
    // A finger's pan, which the scene's own wheel plays, stretches the list past the top and leaves it there
    // when it does not pass it: the list takes the wheel itself, unless a finger is on it.
    if (!scrollNode_ || !view() || previousPannedNode()) return TavikScene::scrollWheel(viewPoint, delta);
    const CGPoint from = convertPointFromView(viewPoint);
    const bool onTopNode = hasTopNode() && node(topNodes().front(), from);
    if (onTopNode || !node(scrollNode_, from)) return TavikScene::scrollWheel(viewPoint, delta);
    // The delta is in view coordinates, so it is added before the conversion; the two converted
    // points then differ by the movement as the scroll node's parent measures it, whatever its
    // axis direction or scale.
    const CGPoint to = convertPointFromView(CGPointMake(viewPoint.x + delta.x, viewPoint.y + delta.y));
    const auto parent = scrollNode_->parent();
    if (!parent) return false;
    scrollNode_->scrollWheel(parent->convertPointFromNode(from, *this),
                             parent->convertPointFromNode(to, *this));
    return true;
}

void BaseMenuScene::loadConfig() {
    Value data;
    // In a game, the stored set is used only when the configuration has no "GameSet" section;
    // otherwise the configuration is not asked at all.
    if (ADConfigClient::isGame()) data = GameConfigManager::instance().dataForKey("GameSet");
    if (!ADConfigClient::isGame() || data.isNull()) data = GameSetConfig::sharedInstance().data();
    lockedExGames_ = data["lockedExGames"].array();
    selectedGames_ = data["selectedGames"].array();
    exGameNum_ = std::int64_t(lockedExGames_.size());
    gameNum_ = std::int64_t(selectedGames_.size());
    TLOG_INFO("===========================================");
    TLOG_INFO("Selected games:");
    TLOG_INFO("{}", data["selectedGames"].description());
    TLOG_INFO("===========================================");
}

// With a record at (20, 100), no padding, scrollPadding_ 15, a screen 320 wide, a scene 480 high
// and a 50 high banner, the scroll area starts at (20, 85) and is 320 - 40 = 280 wide and 480 - 85
// - 50 - 15 = 330 high. A null record keeps the previous layout, and a later setScrollPadding
// changes nothing until this runs again.
void BaseMenuScene::setGameInfo(const ConstInfo& info, double padding) {
    if (!info) {
        TLOG_ERROR("UIInfo is nil...");
        return;
    }
    // The scene keeps its own copy, moved by the padding and made relative to the scroll area below.
    auto game = info->copy();
    CGRect frame = game->imageRect();
    // Padding moves the area's top down with the cell and shortens the area: 10 in the example
    // above gives top 95 and height 320.
    if (padding > 0) {
        frame.origin.y += padding;
        game->setImageRect(frame);
    }
    const double x0 = frame.origin.x;
    const double width = UIScreen::mainScreen().bounds().size.width - 2 * x0;
    const double y0 = frame.origin.y - scrollPadding_;
    const double height = size().height - y0 - TavikAD::bannerADHeightConsiderPay() - scrollPadding_;
    scrollBGInfo_ = UIInfo::infoWithSize(CGSizeMake(width, height));
    scrollBGInfo_->setImageRect(CGRectMake(x0, y0, width, height));
    scrollAreaInfo_ = UIInfo::infoWithSize(CGSizeMake(width, height));
    UIInfo::adjust(game, scrollBGInfo_);
    gameInfo_ = game;
}

// The order matters: the counts must be loaded before slices are computed, the scroll node must
// exist before icons are added, and cross-promotion icons go in first because scrollNode() tells
// them by their index. Without an earlier setGameInfo, both draw steps return at once.
void BaseMenuScene::drawMenus(bool flag) {
    loadConfig();
    initScorllNode();
    drawExGames(flag);
    drawGames(flag);
}

void BaseMenuScene::initScorllNode() {
    auto self = std::static_pointer_cast<BaseMenuScene>(shared_from_this());
    scrollNode_ = TavikScrollNode::createWithDirection(false, scrollBGInfo_, scrollAreaInfo_, self, self);
    if (!scrollNode_) {
        TLOG_ERROR("[BaseMenuScene] No scroll node: the icon grid's layout is missing");
        return;
    }
    addTarget(scrollNode_);
    scrollNode_->setItemPerLine(oneLineIconNum());
}

// With pattern "game" and index 7 the default is "game7.png"; after setIconHasPhoneAndPadVersion
// it is "game7-i6plus.png" on a phone and "game7-pad.png" elsewhere, and setIconIsPNG(false)
// changes the ending to ".jpg".
std::string BaseMenuScene::originalImageName(const std::string& pattern, std::int64_t index) const {
    std::string name = pattern + std::to_string(index);
    if (menuSettings().phoneAndPadIcons) name += UIDeviceHardware::isPhone() ? "-i6plus" : "-pad";
    name += menuSettings().png ? ".png" : ".jpg";
    return name;
}

namespace {

// The record of one icon: the named image resolved to its device and language variant.
void setIconImage(UIInfo& info, const std::string& name) {
    auto resolved = UIInfo::realImageName(name);
    if (!resolved || !FolderUtility::fileExistInBundle(*resolved)) TLOG_ERROR("File[{}] not exists...", name);
    info.setImageName(resolved);
}

} // namespace

void BaseMenuScene::drawExGames(bool /*flag*/) {
    if (!scrollNode_ || !gameInfo_) return;
    std::int64_t start = 0, end = 0;
    getExGamesIndex(start, end);
    auto info = gameInfo_->copy();
    for (std::int64_t k = start; k < end; ++k) {
        // Picture and node name come from the position in lockedExGames_, not from the value
        // stored there.
        setIconImage(*info, originalImageName("ex-game", k));
        auto item = scrollNode_->addItemWithInfo(info, false);
        if (!item) continue;
        item->setName(std::to_string(k));
        itemNodes_.push_back(item);
    }
}

void BaseMenuScene::drawGames(bool /*flag*/) {
    if (!scrollNode_ || !gameInfo_) return;
    std::int64_t start = 0, end = 0;
    getGamesIndex(start, end);
    auto info = gameInfo_->copy();
    for (std::int64_t k = start; k < end; ++k) {
        // k is a position in selectedGames_, while picture and node name take the game type found
        // there: with types 5 and 12 in the list, k = 1 draws "game12.png" by default and names
        // the node "12", which showGame turns back into the type.
        const std::int64_t type = selectedGames_[std::size_t(k)].asInt();
        setIconImage(*info, originalImageName(gamePattern(), type));
        auto item = scrollNode_->addItemWithInfo(info, false);
        if (!item) continue;
        item->setName(std::to_string(type));
        itemNodes_.push_back(item);
    }
}

void BaseMenuScene::scrollNode(const Node& /*scrollNode*/, const Node& child, std::int64_t index) {
    std::int64_t start = 0, end = 0;
    getExGamesIndex(start, end);
    // The index counts cross-promotion icons first. With three of them in the slice, indexes 0 to
    // 2 go to showExGame and 3 onward to showGame.
    if (index < end - start) {
        showExGame(child);
    } else {
        showGame(child);
    }
}

void BaseMenuScene::showGame(const Node& node) {
    if (!node) return;
    std::int64_t type = 0;
    try {
        std::size_t used = 0;
        type = std::stoll(node->name(), &used);
        // stoll stops at the first non-digit, so "12a" would pass as 12 without this check. An
        // empty name or a number out of range throws from stoll and ends in the same handler.
        if (used != node->name().size()) throw std::invalid_argument("trailing text");
    } catch (const std::exception&) {
        TLOG_ERROR("[BaseMenuScene] Item [{}] names no game type", node->name());
        return;
    }
    // Built before the action is queued, so a type without a scene leaves the menu as it is; the
    // block's copy of the pointer keeps the scene alive until it is presented.
    auto scene = getSceneByType(type);
    if (!scene) return;
    performAction(SKAction::runBlock(weakly(std::static_pointer_cast<BaseMenuScene>(shared_from_this()),
                                            [scene](BaseMenuScene& self) {
                                                if (auto view = self.view()) view->presentScene(scene);
                                            })),
                  node);
}

// ---- Slices

void BaseMenuScene::getBasicIndex(std::int64_t& start, std::int64_t& end) const {
    const std::int64_t count = categoryNum();
    const std::int64_t current = currentCategory();
    const std::int64_t total = exGameNum_ + gameNum_;
    if (count <= 0) {
        start = 0;
        end = total;
        return;
    }
    // Integer division leaves a remainder, which the last category takes: 11 items in 3 categories
    // give [0, 3), [3, 6) and [6, 11). With fewer items than categories, per is 0 and the last one
    // shows everything.
    const std::int64_t per = total / count;
    start = current * per;
    end = current >= count - 1 ? total : (current + 1) * per;
    // A category past either end shows nothing rather than reading outside the list.
    start = std::clamp<std::int64_t>(start, 0, total);
    end = std::clamp<std::int64_t>(end, start, total);
}

void BaseMenuScene::getExGamesIndex(std::int64_t& start, std::int64_t& end) const {
    if (categoryNum() == 0) {
        start = 0;
        end = exGameNum_;
        return;
    }
    getBasicIndex(start, end);
    // With 4 cross-promotion items and 7 games in 3 categories, the slices [0, 3), [3, 6) and [6,
    // 11) give items 0 to 2, item 3 alone, and none, the last as [0, 0).
    if (start >= exGameNum_) {
        start = 0;
        end = 0;
    } else {
        end = std::min(end, exGameNum_);
    }
    TLOG_INFO("CategoryNum={}, CurrentIndex={}, exGameNum={}, GameNum={}, exGameStart={}, exGameEnd={}",
              categoryNum(), currentCategory(), exGameNum_, gameNum_, start, end);
}

void BaseMenuScene::getGamesIndex(std::int64_t& start, std::int64_t& end) const {
    if (categoryNum() == 0) {
        start = 0;
        end = gameNum_;
        return;
    }
    getBasicIndex(start, end);
    if (end <= exGameNum_) {
        start = 0;
        end = 0;
    } else {
        // Moves the slice from combined positions to positions in selectedGames_. For the same 4
        // items and 7 games, category 1 turns [3, 6) into [0, 2) and category 2 turns [6, 11) into
        // [2, 7); category 0 ends at 3 and has taken the empty branch above.
        start = std::max(start, exGameNum_) - exGameNum_;
        end -= exGameNum_;
    }
    TLOG_INFO("CategoryNum={}, CurrentIndex={}, exGameNum={}, GameNum={}, GameStart={}, GameEnd={}",
              categoryNum(), currentCategory(), exGameNum_, gameNum_, start, end);
}
