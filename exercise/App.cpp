#include "exercise/App.h"

#include <boost/bind/bind.hpp>

#include "exercise/DrawingCheck.h"
#include "exercise/InstructionHandlers.h"
#include "framework/render/IMResourceManager.h"
#include "framework/video/IMAnimationBase.h"

template class IMApp<App>;

using namespace boost::placeholders;

namespace {

IMResourceManager& Resources() { return *IMResourceManager::s_instance; }

}  // namespace

App::App()
{
    SetInfo(L"04829", L"Игра «Кримбель»",
            L"   Игра развивает навык рисования с помощью мыши.\n"
            L"   Игровое поле вертикально поделено пополам. В левой части экрана показан контурный рисунок, в котором "
            L"вдоль каждой линии расставлены жирные точки. В правой половине – только точки, расставленные таким же "
            L"образом. Проводя линии между точками, необходимо добиться такого же рисунка, какой на левом образце. "
            L"Если ребенок проводит линию слишком криво, она между соседними точками обрывается и стирается. "
            L"Проводить линии можно как без отрыва, так и  по соседним точкам за одно нажатие.");
}

App::~App() = default;

void App::Init()
{
    AddStage(L"Dialog1", boost::bind(&App::Dialog1, this, _1));
    AddStage(L"Dialog2", boost::bind(&App::Dialog2, this, _1));
    AddStage(L"Dialog3", boost::bind(&App::Dialog3, this, _1));
    AddStage(L"Dialog4", boost::bind(&App::Dialog4, this, _1));
}

void App::ShowInstruction(IMDialogBase<IMEmptyView>* panel)
{
    CSoundSystem* sounds = &Resources();
    const unsigned long voice = sounds->LoadSound(L"112");
    if (voice != 0) sounds->Play(voice);
    auto* video = new IMAnimationBase<IMTheoraView>(panel);
    const InstructionVideo clip = FindInstructionVideo();
    if (clip.data != nullptr) video->Open(clip.data, clip.size);
    video->ConnectFinish(boost::bind(&IMApp<App>::ShowKeyboardHint, this, panel, true, true));
    video->SetRect(panel->GetRect());
    video->Start();
    panel->ConnectClose(boost::bind(&CSoundSystem::Stop, sounds, voice));
    // The video's frames and decoder are the largest part of the instruction: they go as soon as it closes.
    panel->ConnectClose(boost::bind(&IMAnimationBase<IMTheoraView>::Unload, video));
}

void App::Dialog1(IMDialogBase<IMEmptyView>* panel) { BuildStage(panel, FirTreePicture()); }
void App::Dialog2(IMDialogBase<IMEmptyView>* panel) { BuildStage(panel, HousePicture()); }
void App::Dialog3(IMDialogBase<IMEmptyView>* panel) { BuildStage(panel, ShipPicture()); }
void App::Dialog4(IMDialogBase<IMEmptyView>* panel) { BuildStage(panel, UmbrellaPicture()); }

void App::BuildStage(IMDialogBase<IMEmptyView>* panel, const PictureTable& picture)
{
    m_dots.resize(picture.dots.size());
    std::copy(picture.dots.begin(), picture.dots.end(), m_dots.begin());
    m_segments.clear();
    m_segments.insert(m_segments.end(), picture.segments.begin(), picture.segments.end());
    m_finishedPicture = picture.finished;
    SetupPicture(panel, picture.canvas);
}

void App::SetupPicture(IMDialogBase<IMEmptyView>* panel, std::wstring canvas)
{
    IMResourceManager& rm = Resources();
    m_completed = false;
    const int W = panel->GetWidth();
    const int H = panel->GetHeight();
    panel->AddPicture(0, 0, L"106", 0, 0xFFFFFFFF);

    const int canvasTexture = rm.LoadTexture(canvas);  // a canvas once used stays loaded
    const int w = rm.GetTextureWidth(canvasTexture);
    const int h = rm.GetTextureHeight(canvasTexture);

    const std::wstring exampleName = L"ExampleTexture" + canvas;
    m_exampleTexture = rm.CreateTexture(exampleName, w, h, D3DFMT_A8R8G8B8);
    rm.CopyTexture(m_exampleTexture, canvasTexture);
    m_examplePicture = panel->AddPicture(W / 4 - w / 2, H / 2 - h / 2, exampleName, 0, 0xFFFFFFFF);
    rm.Release(m_exampleTexture);

    const std::wstring workName = L"WorkTexture" + canvas;
    m_workTexture = rm.CreateTexture(workName, w, h, D3DFMT_A8R8G8B8);
    rm.CopyTexture(m_workTexture, canvasTexture);
    m_workPicture = panel->AddPicture((3 * W) / 4 - w / 2, H / 2 - h / 2, workName, 0, 0xFFFFFFFF);
    m_workPicture->ConnectMouseButton(boost::bind(&App::OnWorkPictureButton, this, _1));
    rm.Release(m_workTexture);

    PaintDots(m_workTexture);
    PaintDots(m_exampleTexture);
    rm.BackupTexture(m_workTexture);
    m_remaining.clear();
    m_remaining.insert(m_remaining.end(), m_segments.begin(), m_segments.end());
    PaintSegments(m_exampleTexture);
    rm.BackupTexture(m_exampleTexture);
}

void App::PaintDots(int texture)
{
    for (const Dot& dot : m_dots) Resources().DrawDot(texture, dot.x, dot.y, this);
}

void App::PaintSegments(int texture)
{
    for (const Segment& s : m_segments) {
        const Dot& a = m_dots[s.a];
        const Dot& b = m_dots[s.b];
        Resources().DrawLine(texture, a.x, a.y, b.x, b.y);
    }
}

std::list<Segment>::iterator App::FindRemaining(int k, int start)
{
    const auto ku = static_cast<std::uint32_t>(k);
    const auto su = static_cast<std::uint32_t>(start);
    for (auto it = m_remaining.begin(); it != m_remaining.end(); ++it) {
        if ((it->a == ku && it->b == su) || (it->a == su && it->b == ku)) return it;
    }
    return m_remaining.end();
}

bool App::Commit(std::list<Segment>::iterator segment)
{
    m_remaining.erase(segment);
    Resources().BackupTexture(m_workTexture);
    return m_remaining.empty();
}

void App::Complete()
{
    m_completed = true;
    // The finished picture replaces the work texture: no later move may reach the released texture.
    m_dragConnection.disconnect();
    m_workPicture->SetTexture(m_finishedPicture);
    ShowPraise(10, 10);
}

void App::EndDrag()
{
    Resources().RestoreFromBackup(m_workTexture);
    m_dragConnection.disconnect();
    m_workPicture->SetDirty(true);
}

long App::OnWorkPictureButton(const IMMouseEvent& e)
{
    m_lastX = e.x;
    m_lastY = e.y;
    if (m_completed) return 0;
    const POINT pos = m_workPicture->GetPosition();
    if (e.IsMessage(WM_LBUTTONDOWN)) {
        if (m_dragConnection.connected()) m_dragConnection.disconnect();
        if (const auto k = FindDot(m_dots, e.x - pos.x, e.y - pos.y)) {
            m_startDot = *k;
            m_dragConnection = e.sender->ConnectMouseMove(boost::bind(&App::OnDrag, this, _1));
        }
    }
    if (e.IsMessage(WM_LBUTTONUP) && m_dragConnection.connected()) {
        if (const auto k = FindDot(m_dots, e.x - pos.x, e.y - pos.y)) {
            const auto segment = FindRemaining(*k, m_startDot);
            if (segment != m_remaining.end() && Commit(segment)) {
                Complete();
                return 0;
            }
        }
        EndDrag();
    }
    return 0;
}

long App::OnDrag(const IMMouseEvent& e)
{
    if (m_completed) return 0;
    const POINT pos = m_workPicture->GetPosition();
    const double lx = e.x - pos.x;
    const double ly = e.y - pos.y;
    const auto start = static_cast<std::uint32_t>(m_startDot);
    bool inside = false;
    for (const Segment& s : m_remaining) {
        if (s.a != start && s.b != start) continue;
        if (InCorridor(m_dots[s.a], m_dots[s.b], lx, ly)) {
            inside = true;
            break;
        }
    }
    if (inside) {
        Resources().DrawLine(m_workTexture, e.x - pos.x, e.y - pos.y, m_lastX - pos.x, m_lastY - pos.y);
    } else {
        EndDrag();
    }
    if (const auto k = FindDot(m_dots, lx, ly)) {
        const auto segment = FindRemaining(*k, m_startDot);
        if (segment != m_remaining.end()) {
            m_startDot = *k;
            if (Commit(segment)) {
                Complete();
                return 0;
            }
        }
    }
    m_workPicture->SetDirty(true);
    m_lastX = e.x;
    m_lastY = e.y;
    return 0;
}
