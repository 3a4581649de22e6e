// The drawing exercise: the four pictures, the building of a stage and the check of the pupil's strokes.
#pragma once

#include <list>
#include <string>
#include <vector>

#include "exercise/IMApp.h"
#include "exercise/Pictures.h"
#include "framework/controls/IMStaticPictureBase.h"

class App : public IMApp<App> {
public:
    App();
    ~App() override;

    void Init() override;
    // The spoken instruction video over the whole panel; the keyboard hint follows it.
    void ShowInstruction(IMDialogBase<IMEmptyView>* panel) override;

    void Dialog1(IMDialogBase<IMEmptyView>* panel);
    void Dialog2(IMDialogBase<IMEmptyView>* panel);
    void Dialog3(IMDialogBase<IMEmptyView>* panel);
    void Dialog4(IMDialogBase<IMEmptyView>* panel);
    void SetupPicture(IMDialogBase<IMEmptyView>* panel, std::wstring canvas);
    void PaintDots(int texture);
    void PaintSegments(int texture);
    long OnWorkPictureButton(const IMMouseEvent& e);
    long OnDrag(const IMMouseEvent& e);

    IMStaticPictureBase<IMTextureView>* GetExamplePicture() const { return m_examplePicture; }
    IMStaticPictureBase<IMTextureView>* GetWorkPicture() const { return m_workPicture; }
    int GetWorkTexture() const { return m_workTexture; }
    std::size_t RemainingSegments() const { return m_remaining.size(); }
    bool IsDragging() const { return m_dragConnection.connected(); }

private:
    void BuildStage(IMDialogBase<IMEmptyView>* panel, const PictureTable& picture);
    // The first remaining segment joining the two dots, or end.
    std::list<Segment>::iterator FindRemaining(int k, int start);
    // Erases the segment and commits the stroke; true when that was the picture's last segment.
    bool Commit(std::list<Segment>::iterator segment);
    void Complete();
    void EndDrag();

    IMStaticPictureBase<IMTextureView>* m_examplePicture = nullptr;
    IMStaticPictureBase<IMTextureView>* m_workPicture = nullptr;
    std::vector<Dot> m_dots;
    std::vector<Segment> m_segments;
    std::list<Segment> m_remaining;
    IMConnection m_dragConnection;
    std::int32_t m_lastX = 0;
    std::int32_t m_lastY = 0;
    std::int32_t m_startDot = 0;
    int m_exampleTexture = 0;
    int m_workTexture = 0;
    std::wstring m_finishedPicture;
    // After completion the work texture is gone: the picture's mouse events must leave it alone.
    bool m_completed = false;
};

// The application template is compiled once, with App: the program's other units and the tests only use it.
extern template class IMApp<App>;
