#pragma once
// What the lasso screen reports: the finished cut-out and what the user chose to do with it. The receiver
// applies or stores the image as the save type says and takes care of navigation.

#include <cstdint>
#include <memory>

class LassoViewController;
class UIImage;

class LassoViewControllerDelegate {
public:
    // 0: the back button (no image); 1: "Apply"; 2: "Save to Foreground Gallery"; 3: "Save to Photo Album".
    enum SaveType : std::int64_t { Back = 0, Apply = 1, SaveToForegroundGallery = 2, SaveToPhotoAlbum = 3 };

    virtual ~LassoViewControllerDelegate() = default;
    virtual void lassoViewControllerDidFinishedWithImage(LassoViewController& controller,
                                                         const std::shared_ptr<UIImage>& image,
                                                         std::int64_t saveType) = 0;
};
