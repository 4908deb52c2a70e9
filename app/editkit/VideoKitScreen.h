#pragma once
// "video FILE [MUSIC]": the video editor's operations on a movie the user gives: cut its middle, slow its
// middle third, join its first and last thirds, lay music under it (the second file, else its own sound),
// extract its sound, place it in a scrolled view, reverse it, convert its (or the music's) sound to WAV, lay
// the sample photo over it and pixellate it; each result goes to the data folder, its first picture shows in
// the preview, and every callback is logged. Without a file the screen says how to give one; a file with no
// readable picture is named in the preview as unreadable, what is wrong with it is said above the preview
// (missing, not a regular file, not a movie, no pictures), and what needs the movie is disabled. A file is
// logged once: by the asset that cannot read it, or here when it reads but holds no pictures. When the WAV
// conversion or the music writes nothing for a file that is missing, unreadable or a movie given as a
// sound, the status line says so; else it says why the editor wrote nothing, or what a result was written
// despite (damaged pictures of the movie, concealed): the editor's note where it gives one, else the first
// such line the editor, the effects or the movie reader logged while the operation ran. The movie is opened
// and its picture decoded off the main queue, at the preview's pixel size ("NAME: opening..." until then, the
// buttons off), and so is each result's picture.

#include "platform/graphics/UIImage.h"
#include "platform/ui/UIViewController.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class AVURLAsset;
class UIButton;
class UIImageView;
class UILabel;
class VideoKitLogWatch;

// A movie's picture ready to show: RGBA rows at the size decoded, turned as its track says.
struct VideoKitPicture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;
    UIImageOrientation orientation = UIImageOrientation::Up;
};

class VideoKitScreen : public UIViewController {
public:
    static std::shared_ptr<UIViewController> make(const std::vector<std::string>& arguments);
    ~VideoKitScreen() override;

    void viewDidLoad() override;

    // The operations, as the buttons run them (tests call them directly too).
    void cut();
    void slow();
    void join();
    // Music given in a file with no sound that can be read writes nothing (logged), as a refusal does.
    void music();
    void sound();
    void place();
    // Reversed on a worker (the editor blocks its caller), the result shown back on the main queue.
    void reverse();
    // The music file's sound when one was given, else the movie's (which the conversion refuses).
    void convert();
    void overlay();
    void pixellate();
    void setVideoLayerType(long type);
    long videoLayerType() const { return videoLayerType_; }
    const std::vector<std::shared_ptr<UIButton>>& operationButtons() const { return operationButtons_; }
    const std::vector<std::shared_ptr<UIButton>>& shapeButtons() const { return shapeButtons_; }
    const std::shared_ptr<UIImageView>& preview() const { return preview_; }
    // The line above the preview (the movie, or what is wrong with it) and the status line below the buttons.
    const std::shared_ptr<UILabel>& info() const { return info_; }
    const std::shared_ptr<UILabel>& status() const { return status_; }
    bool isBusy() const { return busy_; }
    // True from the screen's load until the movie was opened and its picture shown.
    bool isLoading() const { return loading_; }
    // The preview's size in pixels, which pictures are decoded to.
    CGSize previewPixelSize() const;

private:
    std::shared_ptr<UIButton> addButton(const std::string& title, CGRect frame,
                                        void (VideoKitScreen::*action)());
    // The path of a result in the data folder.
    std::string resultPath(const std::string& name) const;
    // Marks the screen busy until the callback that this returns has run once. `cause`: what the status
    // says when nothing was written, where it is known beforehand ("x.mov is a movie, not a sound"); else
    // the editor's note on the callback, if any.
    std::function<void(const std::string&)> report(const std::string& operation,
                                                   const std::string& cause = {});
    // Opens the movie (and music) on a worker; movieOpened() takes them on the main queue.
    void openMovie();
    void movieOpened(std::shared_ptr<AVURLAsset> movie, std::shared_ptr<AVURLAsset> music,
                     VideoKitPicture picture);
    // The first picture of the movie at `path` fitted within `pixels`; empty without one. Any thread.
    static VideoKitPicture videoKitPicture(const std::string& path, CGSize pixels);
    void showPicture(VideoKitPicture picture);
    // Decodes the picture of `path` on a worker, shows it on the main queue, then calls `shown`.
    void showPictureOf(const std::string& path, std::function<void()> shown);
    // The shape and operation buttons; the WAV conversion stays enabled while a music file was given.
    void setMovieButtonsEnabled(bool enabled);
    void showUnreadableMovie(const std::string& name);
    CGSize viewSize() const;

    std::string moviePath_;
    std::string musicPath_;
    std::shared_ptr<AVURLAsset> movie_;
    std::shared_ptr<AVURLAsset> music_;
    std::shared_ptr<UILabel> info_;
    std::shared_ptr<UILabel> status_;
    std::shared_ptr<UIImageView> preview_;
    std::vector<std::shared_ptr<UIButton>> shapeButtons_;
    std::vector<std::shared_ptr<UIButton>> operationButtons_;
    long videoLayerType_ = 0;
    bool busy_ = false;
    bool loading_ = false;
    // What the running operation logged, for the operations that call back with a path alone.
    std::shared_ptr<VideoKitLogWatch> logWatch_;
};
