// Pictures and buttons in a real window: pixel hit tests, the button's pictures, drawing order and clipping.
#include <algorithm>
#include <cstring>

#include "framework/controls/IMButtonBase.h"
#include "framework/controls/IMStaticPictureBase.h"
#include "support/ProbeControl.h"
#include "support/WindowFixture.h"

using namespace testing_support;
using platform::MouseButton;

namespace {

class ViewsTest : public WindowFixture {
protected:
    // A texture of one colour, optionally opaque at a single texel only, committed to its copy.
    std::wstring Solid(const std::wstring& name, int w, int h, D3DCOLOR color, int onlyX = -1, int onlyY = -1)
    {
        IMResourceManager* rm = IMResourceManager::s_instance;
        const int t = rm->CreateTexture(name, w, h, D3DFMT_A8R8G8B8);
        rm->ProcessTexture(t, [&](unsigned char* bits, int pitch, int) {
            for (int y = 0; y < h; ++y) {
                auto* row = reinterpret_cast<D3DCOLOR*>(bits + y * pitch);
                for (int x = 0; x < w; ++x) {
                    const bool lit = onlyX < 0 || (x == onlyX && y == onlyY);
                    row[x] = lit ? color : (color & 0x00FFFFFF);
                }
            }
        });
        rm->BackupTexture(t);
        held.push_back(t);
        return name;
    }
    void TearDown() override
    {
        // The views hold their own references; the test gives back the ones its textures were made with.
        for (int t : held) IMResourceManager::s_instance->Release(t);
        WindowFixture::TearDown();
    }
    void Frame()
    {
        window->SetDirty(true);
        Settle();
    }
    std::uint32_t Pixel(int x, int y) const { return backend->PixelAt(x, y); }

    std::vector<int> held;
};

}  // namespace

TEST_F(ViewsTest, HitTestReadsTheTexelUnderThePoint)
{
    struct Case {
        const char* name;
        RECT rect;
        D3DCOLOR color;
        int opaqueX, opaqueY;
        POINT point;
        bool hit;
    };
    const Case cases[] = {
        {"own size, the opaque texel", {100, 100, 164, 132}, 0xFFFFFFFF, 10, 5, {110, 105}, true},
        {"own size, next to it", {100, 100, 164, 132}, 0xFFFFFFFF, 10, 5, {111, 105}, false},
        {"stretched twice", {100, 100, 228, 164}, 0xFFFFFFFF, 5, 2, {110, 105}, true},
        {"left edge", {100, 100, 164, 132}, 0xFFFFFFFF, 0, 0, {100, 100}, true},
        {"right edge is outside", {100, 100, 164, 132}, 0xFFFFFFFF, -1, -1, {164, 110}, false},
        {"bottom edge is outside", {100, 100, 164, 132}, 0xFFFFFFFF, -1, -1, {110, 132}, false},
        {"translucent colour", {100, 100, 164, 132}, 0xFEFFFFFF, -1, -1, {110, 105}, false},
        {"zero width", {100, 100, 100, 132}, 0xFFFFFFFF, -1, -1, {100, 105}, false},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::wstring name = Solid(L"hit" + std::to_wstring(n++), 64, 32, 0xFF336699, c.opaqueX, c.opaqueY);
        auto* picture = window->AddPicture(0, 0, name, 0, c.color);
        picture->SetRect(c.rect);
        EXPECT_EQ(picture->HitTest(c.point.x, c.point.y), c.hit);
        picture->Hide();
        EXPECT_FALSE(picture->HitTest(c.point.x, c.point.y)) << "hidden controls are never hit";
    }
}

TEST_F(ViewsTest, ButtonPictureFollowsHoverPressAndEnable)
{
    auto* button = window->AddButton(300, 250, L"PrintButton", L"PrintButton", L"PrintButtonNuv", L"PrintButtonKlick", 0);
    Settle();
    const RECT r = button->GetRect();
    const int x = (r.left + r.right) / 2;
    const int y = (r.top + r.bottom) / 2;
    EXPECT_EQ(button->GetState(), 0);
    backend->MouseMove(x, y);
    Settle();
    EXPECT_EQ(button->GetState(), 3);
    backend->ButtonDown(MouseButton::Left, x, y);
    Settle();
    EXPECT_EQ(button->GetState(), 4);
    backend->ButtonUp(MouseButton::Left, x, y);
    Settle();
    EXPECT_EQ(button->GetState(), 3);
    button->Disable();
    EXPECT_EQ(button->GetState(), 1);
    backend->ButtonDown(MouseButton::Left, x, y);
    Settle();
    EXPECT_EQ(button->GetState(), 1);
    backend->ButtonUp(MouseButton::Left, x, y);
    Settle();
    button->Enable();
    EXPECT_EQ(button->GetState(), 3) << "enabled under the cursor shows the hover picture at once";
    backend->MouseMove(5, 5);
    Settle();
    EXPECT_EQ(button->GetState(), 0);

    // A hidden button keeps its picture whatever happens to it.
    const int normal = button->GetTextureIndex();
    button->Hide();
    button->Disable();
    EXPECT_EQ(button->GetState(), 0);
    EXPECT_EQ(button->GetTextureIndex(), normal);
}

TEST_F(ViewsTest, ButtonWithOneNameShowsItInEveryStateAndClicks)
{
    auto* button = window->AddButton(10, 10, L"ExitButton", L"", L"", L"", 0);
    int clicks = 0;
    button->ConnectClick([&](const IMMouseEvent&) -> long {
        ++clicks;
        return 0;
    });
    Settle();
    const int texture = button->GetTextureIndex();
    const RECT r = button->GetRect();
    const int x = (r.left + r.right) / 2;
    const int y = (r.top + r.bottom) / 2;
    backend->MouseMove(x, y);
    backend->ButtonDown(MouseButton::Left, x, y);
    Settle();
    EXPECT_EQ(button->GetTextureIndex(), texture);
    backend->ButtonUp(MouseButton::Left, x, y);
    Settle();
    EXPECT_EQ(clicks, 1);
}

TEST_F(ViewsTest, LaterAndHigherChildrenAreDrawnOnTopAndTakeTheMouse)
{
    auto* top = window->AddPicture(150, 150, Solid(L"green", 50, 50, 0xFF00FF00), 2, 0xFFFFFFFF);
    window->AddPicture(100, 100, Solid(L"red", 100, 100, 0xFFFF0000), 0, 0xFFFFFFFF);
    auto* blue = window->AddPicture(120, 120, Solid(L"blue", 100, 100, 0xFF0000FF), 0, 0xFFFFFFFF);
    Frame();
    EXPECT_EQ(Pixel(110, 110), 0xFFFF0000u);
    EXPECT_EQ(Pixel(130, 130), 0xFF0000FFu);
    EXPECT_EQ(Pixel(160, 160), 0xFF00FF00u);
    backend->MouseMove(130, 130);
    Settle();
    EXPECT_EQ(window->GetHovered(), blue);
    backend->MouseMove(160, 160);
    Settle();
    EXPECT_EQ(window->GetHovered(), top);
}

TEST_F(ViewsTest, ChildIsCutAtItsDialogsEdge)
{
    auto* panel = IMDialog::AddPanel(window, 100, 100, 100, 100, 0);
    panel->AddPicture(50, 50, Solid(L"red", 100, 100, 0xFFFF0000), 0, 0xFFFFFFFF);
    Settle();
    Frame();
    EXPECT_EQ(Pixel(150, 150), 0xFFFF0000u);
    EXPECT_EQ(Pixel(199, 199), 0xFFFF0000u);
    EXPECT_EQ(Pixel(200, 199), 0xFF000000u);
    EXPECT_EQ(Pixel(199, 200), 0xFF000000u);
    EXPECT_EQ(Pixel(149, 149), 0xFF000000u);
}

namespace {

// A panel whose paint notices a test can count.
class NoticedPanel : public IMDialog {
public:
    NoticedPanel(IMDialog* parent, const RECT& rect) : IMDialog(parent, &rect, 0)
    {
        m_onPaint.connect([this](const IMEvent&) { return static_cast<long>(++paints); });
    }
    int paints = 0;
};

}  // namespace

// A dialog beside the screen paints nothing and gives no paint notice, yet is set clean; one that reaches into the
// screen by a pixel does both.
TEST_F(ViewsTest, ADialogWhollyOutsideTheScreenGivesNoPaintNotice)
{
    auto* outside = new NoticedPanel(window, RECT{800, 100, 900, 200});
    auto* edge = new NoticedPanel(window, RECT{-99, 100, 1, 200});
    auto* child = new ProbeControl(outside, 0, RECT{0, 0, 10, 10});
    std::vector<Emission> log;
    child->RecordAll(log);
    Settle();
    Frame();
    EXPECT_EQ(outside->paints, 0);
    EXPECT_GT(edge->paints, 0);
    EXPECT_TRUE(std::find_if(log.begin(), log.end(), [](const Emission& e) { return e.signal == "paint"; }) ==
                log.end());
    EXPECT_FALSE(outside->IsDirty());
}

TEST_F(ViewsTest, ClosedControlIsNeverDrawnAgain)
{
    auto* picture = window->AddPicture(0, 0, Solid(L"red", 40, 40, 0xFFFF0000), 0, 0xFFFFFFFF);
    Frame();
    EXPECT_EQ(Pixel(10, 10), 0xFFFF0000u);
    picture->Close();
    Settle();
    EXPECT_EQ(Pixel(10, 10), 0xFF000000u);
    EXPECT_TRUE(window->GetLayers().empty());
}

TEST_F(ViewsTest, SamePictureTwiceSharesOneTexture)
{
    const std::wstring name = Solid(L"shared", 8, 8, 0xFFFFFFFF);
    auto* a = window->AddPicture(3, 4, name, 0, 0xFFFFFFFF);
    auto* b = window->AddPicture(20, 4, name, 0, 0xFFFFFFFF);
    EXPECT_EQ(a->GetTextureIndex(), b->GetTextureIndex());
    EXPECT_EQ(a->GetRect(), (RECT{3, 4, 11, 12}));

    // Each view holds a reference of its own; a view that changes its picture gives back the one it showed.
    IMResourceManager* rm = IMResourceManager::s_instance;
    const int texture = a->GetTextureIndex();
    rm->Release(texture);
    held.clear();
    Settle();
    a->SetPicture(Solid(L"other", 4, 4, 0xFF00FF00));
    EXPECT_EQ(rm->FindTexture(name), texture) << "b still shows it";
    b->Close();
    Settle();
    EXPECT_NE(rm->FindTexture(name), texture) << "nobody holds it";
}

TEST_F(ViewsTest, PictureOfANameThatResolvesToNothingDrawsNothingAndIsNeverHit)
{
    auto* picture = window->AddPicture(10, 10, L"no-such-picture.png", 0, 0xFFFFFFFF);
    picture->SetRect(RECT{10, 10, 60, 60});
    Frame();
    EXPECT_EQ(Pixel(20, 20), 0xFF000000u);
    EXPECT_FALSE(picture->HitTest(20, 20));
    picture->SetTexture(L"F1Button");
    EXPECT_TRUE(picture->HasTexture());
    picture->Close();
    Settle();
}

TEST_F(ViewsTest, HitTestsReadTheCopyWhileThereIsNoDevice)
{
    auto* picture = window->AddPicture(100, 100, Solid(L"dot", 64, 32, 0xFF336699, 10, 5), 0, 0xFFFFFFFF);
    Settle();
    platform::SoftwareDeviceControl::SetDisplayAvailable(false);
    Settle();
    ASSERT_TRUE(IMResourceManager::s_instance->IsDeviceLost());
    backend->Window(platform::RawEventType::Exposed);  // the re-creation fails: no device at all now
    Settle();
    ASSERT_EQ(IMResourceManager::s_instance->GetDevice(), nullptr);
    EXPECT_TRUE(picture->HitTest(110, 105));
    EXPECT_FALSE(picture->HitTest(111, 105));
    backend->MouseMove(110, 105);
    backend->ButtonDown(MouseButton::Left, 110, 105);
    Settle();
}
