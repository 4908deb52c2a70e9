#pragma once
// The base of an editor for one item of a decorated picture: it names the item and element being edited,
// the view that shows them meanwhile, the screen that hosts the editing and the delegate to report to. The
// base stores these references and leaves both operations empty; a concrete editor overrides them and
// stores what it needs through the accessors.

#include <any>
#include <cstdint>
#include <memory>

class PSEditableImageView;
class PSElement;
class PSItem;
class PSItemEditorDelegate;
class UIViewController;

class PSItemEditor {
public:
    virtual ~PSItemEditor() = default;

    // Starts editing; the base does nothing and stores nothing.
    virtual void editItem(const std::shared_ptr<PSItem>& item, const std::shared_ptr<PSElement>& element,
                          std::int32_t inMode, const std::any& itemInfo,
                          const std::shared_ptr<PSItemEditorDelegate>& withDelegate);
    // Ends editing without a result; the base does nothing.
    virtual void cancel();

    // Weak: the editor never keeps its delegate, host screen or editing view alive.
    std::shared_ptr<PSItemEditorDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<PSItemEditorDelegate>& delegate) { delegate_ = delegate; }
    std::shared_ptr<UIViewController> currentViewController() const { return currentViewController_.lock(); }
    void setCurrentViewController(const std::shared_ptr<UIViewController>& controller) {
        currentViewController_ = controller;
    }
    const std::shared_ptr<PSItem>& item() const { return item_; }
    void setItem(std::shared_ptr<PSItem> item) { item_ = std::move(item); }
    const std::shared_ptr<PSElement>& element() const { return element_; }
    void setElement(std::shared_ptr<PSElement> element) { element_ = std::move(element); }
    std::shared_ptr<PSEditableImageView> editingView() const { return editingView_.lock(); }
    void setEditingView(const std::shared_ptr<PSEditableImageView>& view) { editingView_ = view; }

private:
    std::weak_ptr<PSItemEditorDelegate> delegate_;
    std::weak_ptr<UIViewController> currentViewController_;
    std::shared_ptr<PSItem> item_;
    std::shared_ptr<PSElement> element_;
    std::weak_ptr<PSEditableImageView> editingView_;
};
