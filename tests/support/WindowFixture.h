// A headless program window with its resource manager, stepped pass by pass on the manual clock.
#pragma once

#include <gtest/gtest.h>

#include "framework/render/IMResourceManager.h"
#include "framework/window/IMWindow.h"
#include "platform/d3d9/SoftwareDeviceControl.h"
#include "platform/headless/HeadlessBackend.h"
#include "support/LoopPass.h"

namespace testing_support {

class WindowFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::SoftwareDeviceControl::Reset();
        backend = &platform::UseHeadless();
        const RECT position{CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT + 800, CW_USEDEFAULT + 600};
        window = IMWindow::Create(nullptr, &position, L"Test", false, nullptr);
    }
    void TearDown() override { delete window; }

    // One pass of the main loop, without waiting; true once the quit message was taken.
    bool Pass()
    {
        MSG msg{};
        return IMWindow::RunPass(msg, 0);
    }
    // Passes until the queue is empty and one idle pass has run; true when the loop ended.
    bool Settle(int maxPasses = 1000)
    {
        for (int i = 0; i < maxPasses; ++i) {
            const LoopPass pass = RunOnePass();
            if (pass.quit) return true;
            if (pass.idled) return false;
        }
        ADD_FAILURE() << "the queue never emptied";
        return false;
    }
    void Advance(int millis) { backend->AdvanceMillis(millis); }

    platform::HeadlessBackend* backend = nullptr;
    IMWindow* window = nullptr;
};

}  // namespace testing_support
