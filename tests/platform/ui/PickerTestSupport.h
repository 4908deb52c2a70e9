#pragma once
// Shared set-up of the picker's tests: a library folder of the test's own, a window, and a picker whose
// delegate (of the test's kind) writes down what it hands over, with waits for the picker's work on the
// global queue.

#include <memory>
#include <string>

#include "UITestSupport.h"
#include "platform/core/Bundle.h"
#include "platform/core/Dispatch.h"
#include "platform/core/FileSystem.h"
#include "platform/core/RunLoop.h"
#include "platform/core/Value.h"
#include "platform/ui/UIImagePickerController.h"
#include "support/TempDir.h"
#include "support/TestPaths.h"

template <class Delegate> class PickerTest : public UITest {
protected:
    void SetUp() override {
        UITest::SetUp();
        UIImagePickerController::resetForTesting();
        ::setenv("TAVIK_BUNDLE", TAVIK_BUNDLE_DIR, 1);
        Bundle::mainBundle().resetForTesting();
        UIImagePickerController::setLibraryFolder(folder_);
        window_ = makeWindow();
        delegate_ = std::make_shared<Delegate>();
        picker_ = UIImagePickerController::create();
        picker_->setDelegate(delegate_);
    }
    void TearDown() override {
        picker_.reset();
        window_.reset();
        UIImagePickerController::resetForTesting();
        ::unsetenv("TAVIK_BUNDLE");
        Bundle::mainBundle().resetForTesting();
        UITest::TearDown();
    }

    void addFile(const std::string& name, const Data& bytes) {
        ASSERT_TRUE(FileSystem::writeFileAtomically(FileSystem::joinPath(folder_, name), bytes));
    }
    // Shows the picker and waits until its tiles or preview, decoded on the global queue, are in place.
    void show() {
        window_->setRootViewController(picker_);
        settle();
    }
    // Runs the main run loop until the pick under way is over: its picture, decoded on the global queue,
    // handed to the delegate from the main queue (or found unreadable, and logged).
    void waitForPick() {
        ASSERT_TRUE(RunLoop::main().runUntil([picker = picker_] { return !picker->isLoadingPick(); }, 60));
    }
    static void settle() {
        ASSERT_TRUE(RunLoop::main().runUntil([] { return !DispatchQueue::hasBackgroundWork(); }, 60));
        RunLoop::main().runPending(); // the decodes' results, posted to the main queue
    }

    TempDir temp_{"picker-test"};
    const std::string folder_ = temp_.path();
    std::shared_ptr<UIWindow> window_;
    std::shared_ptr<Delegate> delegate_;
    std::shared_ptr<UIImagePickerController> picker_;
};
