/*
 * Checks what a PSItemEditor keeps of what it is given: editItem followed by cancel leaves item,
 * element and delegate null, while the setters store the host, view and delegate weakly and the
 * item and element strongly.
 */
#include "editing/ItemEditor/PSItemEditor.h"

#include "editing/ItemEditor/PSEditableImageView.h"
#include "editing/ItemEditor/PSElement.h"
#include "editing/ItemEditor/PSItem.h"
#include "editing/ItemEditor/PSItemEditorDelegate.h"
#include "platform/ui/UIViewController.h"

#include <gtest/gtest.h>

TEST(PSItemEditorTest, TheBaseStoresNothingWhenAskedToEdit) {
    PSItemEditor editor;
    auto delegate = std::make_shared<PSItemEditorDelegate>();
    editor.editItem(std::make_shared<PSItem>(), std::make_shared<PSElement>(), 3, std::string("info"),
                    delegate);
    editor.cancel();
    EXPECT_EQ(editor.item(), nullptr);
    EXPECT_EQ(editor.element(), nullptr);
    EXPECT_EQ(editor.delegate(), nullptr);
}

TEST(PSItemEditorTest, HostDelegateAndViewAreHeldWeaklyTheItemStrongly) {
    PSItemEditor editor;
    auto host = std::make_shared<UIViewController>();
    auto view = std::make_shared<PSEditableImageView>();
    auto delegate = std::make_shared<PSItemEditorDelegate>();
    editor.setCurrentViewController(host);
    editor.setEditingView(view);
    editor.setDelegate(delegate);
    // Item and element go in as temporaries, so from here on the editor alone can keep them alive
    // for the last two checks.
    editor.setItem(std::make_shared<PSItem>());
    editor.setElement(std::make_shared<PSElement>());
    EXPECT_EQ(editor.currentViewController(), host);
    EXPECT_EQ(editor.editingView(), view);
    EXPECT_EQ(editor.delegate(), delegate);

    // Nothing else in the test owns these three, so a getter that turns null shows the editor took
    // no strong reference.
    host.reset();
    view.reset();
    delegate.reset();
    EXPECT_EQ(editor.currentViewController(), nullptr);
    EXPECT_EQ(editor.editingView(), nullptr);
    EXPECT_EQ(editor.delegate(), nullptr);
    EXPECT_NE(editor.item(), nullptr);
    EXPECT_NE(editor.element(), nullptr);
}
