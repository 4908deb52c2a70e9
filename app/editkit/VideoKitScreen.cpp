#include "VideoKitScreen.h"

#include "EditKitSample.h"

#include "editing/VideoEditor/VideoEditor.h"
#include "editing/VideoEffect/VideoEffect.h"
#include "foundation/FolderUtility.h"
#include "platform/core/Dispatch.h"
#include "platform/core/FileSystem.h"
#include "platform/core/Log.h"
#include "platform/core/Sandbox.h"
#include "platform/graphics/UIFont.h"
#include "platform/graphics/UIImage.h"
#include "platform/media/AVAssetExportSession.h"
#include "platform/media/AVMutableComposition.h"
#include "platform/media/AVVideoComposition.h"
#include "platform/media/MovieFrameDecoder.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UIScreen.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <mutex>

namespace {

constexpr const char* kVideoKitShapeTitles[] = {"Square", "Wide", "Tall"};
// The one operation that can go without the movie: the music file's conversion.
constexpr std::size_t kVideoKitWAVButton = 7;

std::string videoKitFileName(const std::string& path) {
    return std::filesystem::path(path).filename().string();
}

// What keeps the file at `path` from being a sound to convert (or, with `movieAllowed`, to lay under the
// movie), naming it; empty when it is one.
std::string videoKitSoundProblem(const AVURLAsset& asset, const std::string& path, bool movieAllowed) {
    const std::string name = videoKitFileName(path);
    if (!asset.isReadable()) return name + ": " + asset.unreadableReason();
    if (asset.tracksWithMediaType(AVMediaTypeAudio).empty()) return name + " holds no sound that can be read";
    if (!movieAllowed && !asset.tracksWithMediaType(AVMediaTypeVideo).empty())
        return name + " is a movie, not a sound";
    return {};
}

// The status line after an operation, in one line: the file written, with what it was written despite; or
// why nothing was written (the log only when that is not known here).
std::string videoKitResultLine(const std::string& operation, const std::string& url,
                               const std::string& note) {
    if (url.empty()) return operation + ": nothing written" + (note.empty() ? " (see the log)" : ": " + note);
    return operation + ": " + videoKitFileName(url) + " written" + (note.empty() ? "" : " (" + note + ")");
}

// The editor's notes name the files by their full paths: the screen names them as its other lines do.
std::string videoKitNamesOnly(std::string text, const std::vector<std::string>& paths) {
    for (const std::string& path : paths) {
        if (path.empty()) continue;
        const std::string name = videoKitFileName(path);
        for (auto at = text.find(path); at != std::string::npos; at = text.find(path, at + name.size()))
            text.replace(at, path.size(), name);
    }
    return text;
}

std::string videoKitSeconds(CMTime time) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f s", CMTimeGetSeconds(time));
    return text;
}

} // namespace

// The reversal, the WAV conversion and the effects call back with a path alone and say why they wrote
// nothing, or what they wrote despite, only in the log: the screen keeps the first such line of the
// editor's, the effects' and the movie reader's from the start of one operation (one runs at a time).
class VideoKitLogWatch : public LogObserver {
public:
    void start() {
        std::lock_guard lock(mutex_);
        error_.clear();
        warning_.clear();
    }
    // The first error logged since start(), or else (for a result written) the first warning; its source's
    // name cut off. Lines still queued for the log are taken in first.
    std::string said(bool written) {
        Log::flush();
        std::lock_guard lock(mutex_);
        return written ? warning_ : error_;
    }

    void didLog(const LogMessage& message, const std::string& /*line*/) override {
        if (message.flag != LogFlagError && message.flag != LogFlagWarning) return;
        for (std::string_view source : {"VideoEditor: ", "VideoEffect: ", "AVAssetReader: "}) {
            if (!message.message.starts_with(source)) continue;
            std::lock_guard lock(mutex_);
            std::string& kept = message.flag == LogFlagError ? error_ : warning_;
            if (kept.empty()) kept = message.message.substr(source.size());
            return;
        }
    }

private:
    std::mutex mutex_;
    std::string error_;
    std::string warning_;
};

std::shared_ptr<UIViewController> VideoKitScreen::make(const std::vector<std::string>& arguments) {
    auto screen = std::make_shared<VideoKitScreen>();
    if (!arguments.empty()) screen->moviePath_ = arguments[0];
    if (arguments.size() > 1) screen->musicPath_ = arguments[1];
    screen->logWatch_ = std::make_shared<VideoKitLogWatch>();
    Log::addObserver(screen->logWatch_);
    return screen;
}

VideoKitScreen::~VideoKitScreen() {
    if (logWatch_) Log::removeObserver(logWatch_);
}

void VideoKitScreen::viewDidLoad() {
    const CGRect bounds = UIScreen::mainScreen().bounds();
    const CGFloat width = bounds.size.width;
    view()->setBackgroundColor(UIColor::colorWithWhite(0.12, 1));

    info_ = UILabel::create(CGRectMake(12, 64, width - 24, 44));
    info_->setNumberOfLines(2);
    info_->setFont(UIFont::systemFontOfSize(14));
    info_->setTextColor(UIColor::whiteColor());
    view()->addSubview(info_);

    const std::pair<const char*, void (VideoKitScreen::*)()> operations[] = {
        {"Cut", &VideoKitScreen::cut},         {"Slow", &VideoKitScreen::slow},
        {"Join", &VideoKitScreen::join},       {"Music", &VideoKitScreen::music},
        {"Sound", &VideoKitScreen::sound},     {"Place", &VideoKitScreen::place},
        {"Reverse", &VideoKitScreen::reverse}, {"WAV", &VideoKitScreen::convert},
        {"Overlay", &VideoKitScreen::overlay}, {"Pixellate", &VideoKitScreen::pixellate},
    };
    // Below the preview: the shapes' row, the operations' rows (four a row on a short screen) and the
    // status; the preview takes what is left, up to 42 % of the screen.
    constexpr CGFloat kPitch = 44, kStatusHeight = 48;
    const std::size_t columns = bounds.size.height < 600 ? 4 : 3;
    const CGFloat rows = CGFloat((std::size(operations) + columns - 1) / columns);
    const CGFloat below = 12 + kPitch + rows * kPitch + 4 + kStatusHeight + 8;
    const CGFloat previewHeight = std::min(bounds.size.height * 0.42, bounds.size.height - 116 - below);
    preview_ = UIImageView::create(CGRectMake(12, 116, width - 24, previewHeight));
    preview_->setContentMode(UIViewContentMode::ScaleAspectFit);
    preview_->setBackgroundColor(UIColor::blackColor());
    view()->addSubview(preview_);

    CGFloat y = CGRectGetMaxY(preview_->frame()) + 12;
    const CGFloat third = (width - 24) / 3;
    for (long type = 0; type < 3; ++type) {
        auto button =
            addButton(kVideoKitShapeTitles[type], CGRectMake(12 + type * third, y, third - 6, 36), nullptr);
        button->addTarget(
            button.get(),
            [weak =
                 std::weak_ptr<VideoKitScreen>(std::dynamic_pointer_cast<VideoKitScreen>(shared_from_this())),
             type](UIControl&, UIEvent*) {
                if (auto self = weak.lock()) self->setVideoLayerType(type);
            },
            UIControlEventTouchUpInside);
        shapeButtons_.push_back(button);
    }
    y += kPitch;
    const CGFloat cell = (width - 24) / CGFloat(columns);
    for (std::size_t i = 0; i < std::size(operations); ++i) {
        CGRect frame =
            CGRectMake(12 + CGFloat(i % columns) * cell, y + CGFloat(i / columns) * kPitch, cell - 6, 36);
        operationButtons_.push_back(addButton(operations[i].first, frame, operations[i].second));
    }
    status_ = UILabel::create(CGRectMake(12, y + rows * kPitch + 4, width - 24, kStatusHeight));
    status_->setNumberOfLines(3);
    status_->setFont(UIFont::systemFontOfSize(13));
    status_->setTextColor(UIColor::colorWithWhite(0.8, 1));
    view()->addSubview(status_);
    EditKitSample::addBackButton(*view());
    setVideoLayerType(0);

    if (moviePath_.empty()) {
        info_->setText("No movie given: editkit --screen video FILE [MUSIC]");
        setMovieButtonsEnabled(false);
        return;
    }
    openMovie();
}

namespace {

// What the worker hands the screen: the opened files and the movie's picture at the preview's size.
struct VideoKitOpened {
    std::shared_ptr<AVURLAsset> movie;
    std::shared_ptr<AVURLAsset> music;
    VideoKitPicture picture;
};

} // namespace

void VideoKitScreen::openMovie() {
    // Reading a large movie's header and its first picture takes long: the screen stays live meanwhile.
    loading_ = true;
    info_->setText(videoKitFileName(moviePath_) + ": opening...");
    setMovieButtonsEnabled(false);
    std::weak_ptr<VideoKitScreen> weak = std::dynamic_pointer_cast<VideoKitScreen>(shared_from_this());
    const CGSize pixels = previewPixelSize();
    DispatchQueue::global().async([weak, moviePath = moviePath_, musicPath = musicPath_, pixels] {
        auto opened = std::make_shared<VideoKitOpened>();
        opened->movie = AVURLAsset::URLAssetWithURL(moviePath);
        if (!musicPath.empty()) opened->music = AVURLAsset::URLAssetWithURL(musicPath);
        if (!opened->movie->tracksWithMediaType(AVMediaTypeVideo).empty())
            opened->picture = videoKitPicture(moviePath, pixels);
        dispatchAsyncToMain([weak, opened] {
            if (auto self = weak.lock())
                self->movieOpened(opened->movie, opened->music, std::move(opened->picture));
        });
    });
}

void VideoKitScreen::movieOpened(std::shared_ptr<AVURLAsset> movie, std::shared_ptr<AVURLAsset> music,
                                 VideoKitPicture picture) {
    loading_ = false;
    movie_ = std::move(movie);
    music_ = std::move(music);
    auto video = movie_->tracksWithMediaType(AVMediaTypeVideo);
    std::string name = videoKitFileName(moviePath_);
    setMovieButtonsEnabled(!video.empty());
    if (video.empty()) {
        // Nothing to show or edit: the preview says so, and only the music's conversion stays. A file that
        // cannot be read was logged with its reason by the asset.
        const std::string& why = movie_->unreadableReason();
        info_->setText(name + ": " + (why.empty() ? "no picture track that can be read" : why));
        showUnreadableMovie(name);
        if (why.empty())
            TLOG_ERROR("editkit: the movie \"{}\" has no picture track that can be read", moviePath_);
    } else {
        CGSize size = video.front()->naturalSize();
        bool portrait = VideoEditor::decideAvassetIsPortraitWithAVAssetTrack(video.front());
        info_->setText(
            name + ": " + videoKitSeconds(movie_->duration()) + ", " + std::to_string(int(size.width)) +
            " x " + std::to_string(int(size.height)) + (portrait ? ", portrait" : "") +
            (movie_->tracksWithMediaType(AVMediaTypeAudio).empty() ? ", no sound" : ", with sound"));
        showPicture(std::move(picture));
    }
    TLOG_INFO("editkit: the video screen opened \"{}\"", moviePath_);
}

std::shared_ptr<UIButton> VideoKitScreen::addButton(const std::string& title, CGRect frame,
                                                    void (VideoKitScreen::*action)()) {
    auto button = UIButton::buttonWithType(UIButtonType::System);
    button->setFrame(frame);
    button->setTitle(title, UIControlStateNormal);
    button->setBackgroundColor(UIColor::colorWithWhite(0.25, 1));
    if (action)
        button->addTarget(std::dynamic_pointer_cast<VideoKitScreen>(shared_from_this()), action,
                          UIControlEventTouchUpInside);
    view()->addSubview(button);
    return button;
}

void VideoKitScreen::setMovieButtonsEnabled(bool enabled) {
    for (auto& button : shapeButtons_)
        button->setEnabled(enabled);
    for (std::size_t i = 0; i < operationButtons_.size(); ++i)
        operationButtons_[i]->setEnabled(enabled || (i == kVideoKitWAVButton && !musicPath_.empty()));
}

void VideoKitScreen::showUnreadableMovie(const std::string& name) {
    setMovieButtonsEnabled(false);
    auto notice = UILabel::create(CGRectInset(preview_->bounds(), 12, 12));
    notice->setNumberOfLines(3);
    notice->setTextAlignment(NSTextAlignment::Center);
    notice->setFont(UIFont::systemFontOfSize(17));
    notice->setTextColor(UIColor::whiteColor());
    notice->setText("The movie \"" + name + "\" cannot be read");
    preview_->addSubview(notice);
}

void VideoKitScreen::setVideoLayerType(long type) {
    videoLayerType_ = type;
    for (std::size_t i = 0; i < shapeButtons_.size(); ++i) {
        bool chosen = long(i) == type;
        shapeButtons_[i]->setSelected(chosen);
        shapeButtons_[i]->setBackgroundColor(chosen ? UIColor::colorWithRed(0.2, 0.3, 0.5, 1)
                                                    : UIColor::colorWithWhite(0.25, 1));
    }
}

CGSize VideoKitScreen::viewSize() const {
    return UIScreen::mainScreen().bounds().size;
}

std::string VideoKitScreen::resultPath(const std::string& name) const {
    std::string folder = FolderUtility::applicationTavikDataDirectory();
    FolderUtility::initFolder(folder);
    return FileSystem::joinPath(folder, name);
}

std::function<void(const std::string&)> VideoKitScreen::report(const std::string& operation,
                                                               const std::string& cause) {
    busy_ = true;
    status_->setText(operation + ": working...");
    logWatch_->start();
    std::weak_ptr<VideoKitScreen> weak = std::dynamic_pointer_cast<VideoKitScreen>(shared_from_this());
    return [weak, operation, cause](const std::string& url) {
        // What the editor adds to the URL: why nothing was written, or what the result was made despite.
        std::string note = url.empty() && !cause.empty() ? cause : VideoEditor::callBackNote();
        auto self = weak.lock();
        if (self && note.empty()) note = self->logWatch_->said(!url.empty());
        if (url.empty())
            TLOG_INFO("editkit: {} wrote nothing", operation);
        else
            TLOG_INFO("editkit: {} written to {}", operation, url);
        if (!self) return;
        self->status_->setText(videoKitResultLine(
            operation, url,
            videoKitNamesOnly(note, {self->moviePath_, self->musicPath_, Sandbox::tmpDirectory()})));
        if (url.empty()) {
            self->busy_ = false;
            return;
        }
        // Busy until the result's picture shows, decoded off the main queue.
        self->showPictureOf(url, [weak] {
            if (auto shown = weak.lock()) shown->busy_ = false;
        });
    };
}

CGSize VideoKitScreen::previewPixelSize() const {
    const CGFloat scale = UIScreen::mainScreen().scale();
    return CGSizeMake(std::ceil(preview_->bounds().size.width * scale),
                      std::ceil(preview_->bounds().size.height * scale));
}

VideoKitPicture VideoKitScreen::videoKitPicture(const std::string& path, CGSize pixels) {
    VideoKitPicture shown;
    auto video = AVURLAsset::URLAssetWithURL(path)->tracksWithMediaType(AVMediaTypeVideo);
    if (video.empty()) return shown; // a sound file: the preview keeps what it shows
    // The stored picture, turned upright as the movie's track says: a quarter turn swaps its sides.
    switch (VideoEditor::decideAvassetOrientationWithAVAssetTrack(video.front())) {
    case 1:
        shown.orientation = UIImageOrientation::Down;
        break;
    case 2:
        shown.orientation = UIImageOrientation::Left;
        break;
    case 3:
        shown.orientation = UIImageOrientation::Right;
        break;
    default:
        break;
    }
    const bool turned =
        shown.orientation == UIImageOrientation::Left || shown.orientation == UIImageOrientation::Right;
    auto decoder = MovieFrameDecoder::open(path, -1);
    if (!decoder) return shown;
    decoder->fitPicturesWithin(turned ? CGSizeMake(pixels.height, pixels.width) : pixels);
    const MovieFrameDecoder::Picture* picture = decoder->pictureAtTime(0.5);
    if (!picture) return shown;
    shown.width = picture->width;
    shown.height = picture->height;
    shown.rgba.resize(std::size_t(picture->width) * std::size_t(picture->height) * 4);
    for (int row = 0; row < picture->height; ++row) {
        const std::uint8_t* from = picture->pixels.data() + std::size_t(row) * std::size_t(picture->stride);
        std::uint8_t* to = shown.rgba.data() + std::size_t(row) * std::size_t(picture->width) * 4;
        for (int x = 0; x < picture->width; ++x, from += 4, to += 4) {
            to[0] = from[2];
            to[1] = from[1];
            to[2] = from[0];
            to[3] = from[3];
        }
    }
    return shown;
}

void VideoKitScreen::showPicture(VideoKitPicture picture) {
    if (picture.rgba.empty()) return;
    preview_->setImage(UIImage::imageWithPixels(picture.width, picture.height, std::move(picture.rgba), 1,
                                                picture.orientation));
}

void VideoKitScreen::showPictureOf(const std::string& path, std::function<void()> shown) {
    std::weak_ptr<VideoKitScreen> weak = std::dynamic_pointer_cast<VideoKitScreen>(shared_from_this());
    DispatchQueue::global().async([weak, path, pixels = previewPixelSize(), shown = std::move(shown)] {
        auto picture = std::make_shared<VideoKitPicture>(videoKitPicture(path, pixels));
        dispatchAsyncToMain([weak, picture, shown] {
            auto self = weak.lock();
            if (!self) return;
            self->showPicture(std::move(*picture));
            shown();
        });
    });
}

void VideoKitScreen::cut() {
    if (busy_ || !movie_) return;
    CMTime d = movie_->duration();
    VideoEditor::cutAndSaveSingleAvasset(movie_, CMTimeMultiplyByFloat64(d, 0.25),
                                         CMTimeMultiplyByFloat64(d, 0.75), 0, viewSize(),
                                         resultPath("editkit-video-cut.mov"), videoLayerType_, report("cut"));
}

void VideoKitScreen::slow() {
    if (busy_ || !movie_) return;
    CMTime d = movie_->duration();
    VideoEditor::sloAndSaveSingleAvasset(
        movie_, CMTimeMultiplyByFloat64(d, 1.0 / 3), CMTimeMultiplyByFloat64(d, 2.0 / 3), 2, viewSize(),
        resultPath("editkit-video-slow.mov"), videoLayerType_, report("slow"));
}

void VideoKitScreen::join() {
    if (busy_ || !movie_) return;
    CMTime d = movie_->duration();
    VideoEditorTime first, last;
    first.setStartTime(kCMTimeZero);
    first.setEndTime(CMTimeMultiplyByFloat64(d, 1.0 / 3));
    last.setStartTime(CMTimeMultiplyByFloat64(d, 2.0 / 3));
    last.setEndTime(d);
    VideoEditor::cutAndSaveMutableVideoWithAvassetArray({movie_, movie_}, {first, last},
                                                        resultPath("editkit-video-join.mov"), viewSize(), 0,
                                                        videoLayerType_, report("join"));
}

void VideoKitScreen::music() {
    if (busy_ || !movie_) return;
    // Music that cannot be heard fails as the editor's refusals do: a movie without it, written as if it
    // had it, would lose the movie's own sound for nothing. (A movie's sound is music enough.)
    if (music_ && music_->tracksWithMediaType(AVMediaTypeAudio).empty()) {
        // A file that cannot be read was logged by its asset.
        if (music_->isReadable())
            TLOG_ERROR("editkit: the music \"{}\" has no sound that can be read", musicPath_);
        auto done = report("music", videoKitSoundProblem(*music_, musicPath_, true));
        dispatchAsyncToMain([done] { done(""); });
        return;
    }
    // With a music file the movie's own sound goes; without one it stays, so there is something to hear.
    auto composition = VideoEditor::addBackgroundMusicWithVideoAsset(movie_, music_, !music_);
    auto layer = AVMutableVideoCompositionLayerInstruction::videoCompositionLayerInstruction();
    auto video = composition->tracksWithMediaType(AVMediaTypeVideo).front();
    layer->setTrackID(video->trackID());
    auto source = movie_->tracksWithMediaType(AVMediaTypeVideo);
    VideoEditor::transformVideoOrientationWithAVMutableComposition(
        composition, source.empty() ? nullptr : source.front(), layer,
        VideoEditor::decideAvassetIsPortraitWithAVAssetTrack(source.empty() ? nullptr : source.front()),
        viewSize(), kCMTimeZero, videoLayerType_);
    VideoEditor::saveVideoWithAVMutableComposition(
        composition, AVMutableVideoCompositionInstruction::videoCompositionInstruction(), viewSize(), {layer},
        resultPath("editkit-video-music.mov"), videoLayerType_, report("music"));
}

void VideoKitScreen::sound() {
    if (busy_ || !movie_) return;
    VideoEditor::saveVideoAudioWithAvasset(movie_, report("sound"));
}

void VideoKitScreen::place() {
    if (!movie_) return;
    // The preview's frame in a view of the screen's size, scrolled down by a quarter of the preview.
    CGRect frame = preview_->frame();
    auto layer = VideoEditor::addVideoToViewWithAVMutableComposition(
        AVMutableComposition::composition(), movie_, frame, UIScreen::mainScreen().bounds(),
        CGPointMake(0, frame.size.height / 4));
    if (!layer) {
        TLOG_INFO("editkit: place gave no layer instruction");
        return;
    }
    auto crop = layer->cropRectangleAtTime(kCMTimeZero);
    CGAffineTransform t = layer->transformAtTime(kCMTimeZero);
    TLOG_INFO("editkit: placed with transform ({:.3f}, {:.3f}, {:.3f}, {:.3f}, {:.1f}, {:.1f}) and crop {}",
              t.a, t.b, t.c, t.d, t.tx, t.ty, crop ? NSStringFromCGRect(*crop) : std::string("none"));
    status_->setText("place: see the log for the crop and transform");
}

namespace {

// The reversal, conversion and overlay answer off the main queue; the screen is updated on it.
std::function<void(const std::string&)> videoKitOnMain(std::function<void(const std::string&)> callBack) {
    return [callBack](const std::string& url) { dispatchAsyncToMain([callBack, url] { callBack(url); }); };
}

} // namespace

void VideoKitScreen::reverse() {
    if (busy_ || !movie_) return;
    std::string output = resultPath("editkit-video-reversed.mp4");
    auto done = videoKitOnMain(report("reverse"));
    DispatchQueue::global().async([movie = movie_, output, done] {
        auto reversed = VideoEditor::assetByReversingAsset(movie, output);
        done(reversed ? output : "");
    });
}

void VideoKitScreen::convert() {
    if (busy_ || !movie_) return;
    // The editor refuses what is no sound; the status says what the file is instead.
    const bool ofMusic = !musicPath_.empty();
    const std::string& path = ofMusic ? musicPath_ : moviePath_;
    std::string problem = videoKitSoundProblem(ofMusic ? *music_ : *movie_, path, false);
    VideoEditor::convertAudioFileTypeToWavWithFile(path, videoKitOnMain(report("wav", problem)));
}

void VideoKitScreen::overlay() {
    if (busy_ || !movie_) return;
    VideoEffect::applyOverlayEffectToVideoAsset(movie_, EditKitSample::photo(), 0.5,
                                                videoKitOnMain(report("overlay")));
}

void VideoKitScreen::pixellate() {
    if (busy_ || !movie_) return;
    // The effect's preview view goes over the movie's picture; its callback is on the main queue already.
    VideoEffect::videoAddFilterEffect(0, movie_, preview_, report("pixellate"));
}
