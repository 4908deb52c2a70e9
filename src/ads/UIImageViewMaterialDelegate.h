#pragma once
// What an image view's material download tells the object that attached it (main thread).

#include <memory>

class UIImage;
class UIImageView;

class UIImageViewMaterialDelegate {
public:
    virtual ~UIImageViewMaterialDelegate() = default;
    virtual void imageViewWillDownload(UIImageView& imageView) = 0;
    // Found in the cache or downloaded.
    virtual void imageView(UIImageView& imageView, const std::shared_ptr<UIImage>& didDownloaded) = 0;
    // No image: the download failed, or another download for the view was still running.
    virtual void imageViewDidFailed(UIImageView& imageView) = 0;
};
