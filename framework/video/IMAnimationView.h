// The frame interface of animated views: which frame to show, and the range of frames there are.
#pragma once

class IMAnimationView {
public:
    virtual void GoToFrame(int frame) = 0;
    virtual int GetCurrentFrame() = 0;
    virtual int GetFirstFrame() = 0;
    virtual int GetLastFrame() = 0;
    virtual void SetFirstFrame(int frame) = 0;
    virtual void SetLastFrame(int frame) = 0;

protected:
    // Views are owned and deleted through their concrete class, never through this interface.
    ~IMAnimationView() = default;
};
