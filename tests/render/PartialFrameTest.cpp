// Frames that clear, paint and send only what changed must show exactly what whole repaints show. The whole
// program runs headless; after every frame it sent, the window is repainted whole and the two are compared.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "exercise/ProgramFixture.h"
#include "exercise/Pictures.h"

namespace {

using exercise_testing::Around;
using platform::MouseButton;

using exercise_testing::kCreditsExit;
using exercise_testing::kMenuCancel;
using exercise_testing::kMenuClose;
using exercise_testing::kMenuRetry;

class PartialFrameTest : public exercise_testing::ProgramTest {
protected:
    bool SkipsInstruction() const override { return false; }
    void TearDown() override
    {
        IMWindow::s_repaintWhole = false;
        ProgramTest::TearDown();
    }

    // Every pass is followed by the comparison when it sent a frame. A timer fires after its pass's frame, so what
    // it changed is painted by one more pass at the same time before the step ends.
    bool Settle() override
    {
        for (int i = 0; i < 10000; ++i) {
            const testing_support::LoopPass pass = testing_support::RunOnePass();
            CompareWithWholeRepaint();
            if (pass.quit) return true;
            if (pass.idled && (IMWindow::s_window == nullptr || !IMWindow::s_window->IsDirty() || i > 100)) return false;
        }
        ADD_FAILURE() << "the queue never emptied";
        return false;
    }

    void CompareWithWholeRepaint()
    {
        if (backend->FramesPresented() == m_framesSeen || IMWindow::s_window == nullptr) return;
        // A timer that fired after the frame changed what a repaint would show now: the next frame, which paints
        // that change, is compared instead.
        if (IMWindow::s_window->IsDirty()) return;
        const RECT sent = backend->LastSentArea();
        const int sentPixels = (sent.right - sent.left) * (sent.bottom - sent.top);
        if (sentPixels < 800 * 600) ++m_partialFrames;
        m_largestSent = std::max(m_largestSent, sentPixels);
        const std::vector<std::uint8_t> partial = backend->Frame();

        IMWindow::s_repaintWhole = true;
        IMWindow::s_window->SetDirty(true);
        IMWindow::s_window->Render();
        IMWindow::s_repaintWhole = false;
        m_framesSeen = backend->FramesPresented();
        ++m_compared;

        const std::vector<std::uint8_t>& whole = backend->Frame();
        ASSERT_EQ(partial.size(), whole.size());
        if (partial == whole || m_mismatches++ > 3) return;
        for (std::size_t i = 0; i < whole.size(); i += 4) {
            if (std::equal(whole.begin() + static_cast<long>(i), whole.begin() + static_cast<long>(i) + 4,
                           partial.begin() + static_cast<long>(i))) {
                continue;
            }
            const int x = static_cast<int>(i / 4 % 800);
            const int y = static_cast<int>(i / 4 / 800);
            ADD_FAILURE() << m_step << ": frame " << m_compared << " differs from a whole repaint first at (" << x
                          << ", " << y << "); it sent (" << sent.left << ", " << sent.top << ")-(" << sent.right
                          << ", " << sent.bottom << ")";
            return;
        }
    }

    // Starts counting the sent areas anew for a step of the scenario.
    void Step(const std::string& name)
    {
        m_step = name;
        m_largestSent = 0;
        m_partialFrames = 0;
    }

    void Key(int vk)
    {
        backend->KeyDown(vk);
        Settle();
        backend->KeyUp(vk);
        Settle();
    }
    void MoveTo(POINT p)
    {
        backend->MouseMove(p.x, p.y);
        Settle();
    }
    void Click(POINT p)
    {
        backend->MouseMove(p.x, p.y);
        backend->ButtonDown(MouseButton::Left, p.x, p.y);
        backend->ButtonUp(MouseButton::Left, p.x, p.y);
        Settle();
    }
    // One frame per move of about two pixels.
    void MoveInFrames(POINT from, POINT to)
    {
        const double len = std::hypot(to.x - from.x, to.y - from.y);
        const int steps = std::max(1, static_cast<int>(len / 2));
        for (int i = 1; i <= steps; ++i) {
            backend->AdvanceMillis(7);
            MoveTo(POINT{from.x + static_cast<int>(std::lround((to.x - from.x) * i / double(steps))),
                         from.y + static_cast<int>(std::lround((to.y - from.y) * i / double(steps)))});
        }
    }
    POINT Dot(int i) const { return At(FirTreePicture().dots[static_cast<std::size_t>(i)]); }

    std::string m_step = "start";
    int m_framesSeen = 0;
    int m_compared = 0;
    int m_mismatches = 0;
    int m_partialFrames = 0;
    int m_largestSent = 0;
};

TEST_F(PartialFrameTest, EveryFrameOfARunEqualsAWholeRepaint)
{
    Step("instruction video");
    IMResourceManager* rm = IMResourceManager::s_instance;
    for (int t = 0; t < 25000 && rm->GetTextureWidth(rm->FindTexture(L"KEYSPACE")) == 0; t += 100) {
        backend->AdvanceMillis(100);
        Settle();
    }
    ASSERT_GT(rm->GetTextureWidth(rm->FindTexture(L"KEYSPACE")), 0) << "the hint follows the video";

    Step("keyboard hint with its blinking space bar");
    for (int i = 0; i < 5; ++i) {
        backend->AdvanceMillis(i == 0 ? 250 : 500);
        Settle();
    }
    EXPECT_GE(m_partialFrames, 4) << "the blinks change only the space bar";
    Key(VK_SPACE);

    Step("exit menu");
    Key(VK_F12);
    for (const POINT p : {kMenuRetry, kMenuClose, kMenuCancel, POINT{10, 10}, kMenuClose}) MoveTo(p);
    Click(kMenuCancel);

    Step("a stroke to the next dot");
    const POINT a = Dot(0);
    const POINT b = Dot(1);
    const POINT mid{(a.x + b.x) / 2, (a.y + b.y) / 2};
    Press(a);
    MoveInFrames(a, b);
    EXPECT_GT(m_partialFrames, 20);
    EXPECT_LT(m_largestSent, 20 * 20) << "a stroke sends only its surroundings";

    Step("strays");
    const POINT c = Dot(2);
    MoveInFrames(b, POINT{(b.x + c.x) / 2, (b.y + c.y) / 2});
    MoveInFrames(POINT{(b.x + c.x) / 2, (b.y + c.y) / 2}, POINT{(b.x + c.x) / 2, b.y + 40});
    Release(POINT{(b.x + c.x) / 2, b.y + 40});
    Press(a);
    MoveInFrames(a, mid);
    MoveInFrames(mid, POINT{mid.x + 30, mid.y + 30});
    Release(POINT{mid.x + 30, mid.y + 30});

    Step("the rest of the fir tree");
    // The first segment is in already.
    std::vector<int> path = Around(15);
    path.erase(path.begin());
    Press(Dot(path[0]));
    for (std::size_t i = 1; i < path.size(); ++i) MoveInFrames(Dot(path[i - 1]), Dot(path[i]));
    Release(Dot(path.back()));

    Step("praise");
    NextPicture();
    EXPECT_GT(m_partialFrames, 10) << "the praise's video changes only its own rectangle";

    Step("credits");
    backend->KeyDown(VK_CONTROL);
    Settle();
    Key('I');
    backend->KeyUp(VK_CONTROL);
    Settle();
    MoveTo(kCreditsExit);
    Click(kCreditsExit);

    EXPECT_EQ(m_mismatches, 0);
    EXPECT_GT(m_compared, 150);
}

}  // namespace
