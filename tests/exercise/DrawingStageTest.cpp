// The whole program, headless: the four pictures drawn with injected mouse events, strays, releases, completion.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "ProgramFixture.h"

using platform::MouseButton;

namespace {

using exercise_testing::Around;

class DrawingStageTest : public exercise_testing::ProgramTest {
protected:
    // Every texture of the table by handle, as it is now (an empty slot gives no bytes).
    std::vector<std::vector<std::uint8_t>> AllTextures()
    {
        const int slots = IMResourceManager::s_instance->FindTexture(L"no texture has this name");
        std::vector<std::vector<std::uint8_t>> all;
        for (int handle = 0; handle < slots; ++handle) all.push_back(Pixels(handle));
        return all;
    }
    // Takes one queued message without an idle pass; false when the queue is empty.
    bool TakeOne()
    {
        MSG peek{};
        if (PeekMessageW(&peek, nullptr, 0, 0, PM_NOREMOVE) == FALSE) return false;
        MSG msg{};
        IMWindow::RunPass(msg, 0);
        return true;
    }
};

}  // namespace

TEST_F(DrawingStageTest, EveryPictureIsCompletedByDraggingAlongItsLinesAndThenTheFinishScreenOpens)
{
    const struct {
        POINT example;
        POINT work;
    } stages[] = {{{68, 116}, {468, 116}}, {{42, 160}, {442, 160}}, {{25, 186}, {425, 186}}, {{54, 148}, {454, 148}}};
    for (std::size_t s = 0; s < 4; ++s) {
        const auto& stage = stages[s];
        const exercise_testing::PictureRun& run = exercise_testing::PictureRuns()[s];
        SCOPED_TRACE(testing::Message() << "stage " << s + 1);
        ASSERT_NE(app->GetWorkPicture(), nullptr);
        EXPECT_EQ(app->GetExamplePicture()->GetPosition().x, stage.example.x);
        EXPECT_EQ(app->GetExamplePicture()->GetPosition().y, stage.example.y);
        EXPECT_EQ(WorkOrigin().x, stage.work.x);
        EXPECT_EQ(WorkOrigin().y, stage.work.y);
        // The instruction replayed on the first and the last picture: the count goes on over the whole run.
        if (s == 0 || s == 3) {
            for (const int key : {VK_F1, int{'A'}}) {
                backend->KeyDown(key);
                Settle();
                backend->KeyUp(key);
                Settle();
            }
            EXPECT_EQ(app->GetExtraInstructionCalls(), s == 0 ? 1 : 2);
        }
        for (const std::vector<int>& press : run.presses) {
            EXPECT_FALSE(ShowsFinished(run.picture.finished));
            Drag(run.picture, press);
        }
        EXPECT_EQ(app->RemainingSegments(), 0u);
        EXPECT_TRUE(ShowsFinished(run.picture.finished));
        EXPECT_FALSE(app->IsDragging());
        EXPECT_EQ(PraisePanels().size(), 1u) << "one praise";
        if (s < 3) {
            NextPicture();
        } else {
            EXPECT_FALSE(EndPraise().quit);
            EXPECT_EQ(app->GetStagePanel(), nullptr) << "no stage runs after the fourth";
            EXPECT_NE(PanelWithLabel(L"ЗАДАНИЕ ВЫПОЛНЕНО"), nullptr) << "the finish screen follows the last praise";
            EXPECT_EQ(WindowPanels(0).size(), 1u) << "alone";
        }
    }
    EXPECT_EQ(app->GetExtraInstructionCalls(), 2) << "the final count holds the whole run's replays";
}

TEST_F(DrawingStageTest, StrayingErasesExactlyTheUncommittedStroke)
{
    const PictureTable& tree = FirTreePicture();
    const int work = app->GetWorkTexture();
    const auto committed = Pixels(work);
    Press(At(tree.dots[0]));
    const POINT a = At(tree.dots[0]);
    const POINT b = At(tree.dots[1]);
    const POINT mid{(a.x + b.x) / 2, (a.y + b.y) / 2};
    MoveAlong(a, mid);
    EXPECT_NE(Pixels(work), committed) << "the stroke is painted while in the corridor";
    EXPECT_TRUE(app->IsDragging());
    MoveAlong(mid, POINT{mid.x + 30, mid.y + 30});
    EXPECT_FALSE(app->IsDragging());
    EXPECT_EQ(Pixels(work), committed);

    // A reached dot commits: straying afterwards goes back to the stroke up to that dot.
    Press(a);
    MoveAlong(a, b);
    EXPECT_EQ(app->RemainingSegments(), 14u);
    const auto afterFirst = Pixels(work);
    const POINT c = At(tree.dots[2]);
    MoveAlong(b, POINT{(b.x + c.x) / 2, (b.y + c.y) / 2});
    MoveAlong(POINT{(b.x + c.x) / 2, (b.y + c.y) / 2}, POINT{(b.x + c.x) / 2, b.y + 40});
    EXPECT_EQ(Pixels(work), afterFirst);
}

TEST_F(DrawingStageTest, ReleaseCommitsOnlyOnTheNeighbour)
{
    const PictureTable& tree = FirTreePicture();
    const POINT a = At(tree.dots[0]);
    const POINT b = At(tree.dots[1]);
    const POINT nearB{b.x + (a.x - b.x) * 8 / 100, b.y + (a.y - b.y) * 8 / 100};  // short of the dot's reach
    const POINT mid{(a.x + b.x) / 2, (a.y + b.y) / 2};
    struct Case {
        const char* name;
        POINT press;
        std::vector<POINT> moves;
        POINT release;
        std::size_t remaining;
    };
    const Case cases[] = {
        {"on the neighbour", a, {nearB}, b, 14},
        {"on the start dot", a, {mid, a}, a, 15},
        {"elsewhere", a, {mid}, mid, 15},
        {"without a move", a, {}, b, 14},
        {"after a press off every dot", mid, {b}, b, 15},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        const int work = app->GetWorkTexture();
        const auto beforePress = Pixels(work);
        Press(c.press);
        POINT at = c.press;
        for (POINT m : c.moves) {
            MoveAlong(at, m);
            at = m;
        }
        const auto beforeRelease = Pixels(work);
        Release(c.release);
        EXPECT_EQ(app->RemainingSegments(), c.remaining);
        EXPECT_FALSE(app->IsDragging());
        if (c.remaining == 14) {
            EXPECT_EQ(Pixels(work), beforeRelease) << "the stroke up to the last move is kept";
        } else {
            EXPECT_EQ(Pixels(work), beforePress) << "the release erased the uncommitted stroke";
        }
    }
}

// The work texture is released at completion and its handle goes to the next texture made: no event that follows
// the completion may restore or draw into any texture.
TEST_F(DrawingStageTest, EventsRightBehindTheCompletionReachNoTexture)
{
    const PictureTable& tree = FirTreePicture();
    const std::vector<int> path = Around(15);
    Press(At(tree.dots[0]));
    for (std::size_t i = 1; i + 1 < path.size(); ++i) MoveAlong(At(tree.dots[path[i - 1]]), At(tree.dots[path[i]]));
    // Queued right behind the completing move, before the praise covers the picture: moves, a release, and a press
    // and drag far from the first press (a press of its own, not the second half of a double click).
    QueueMoves(At(tree.dots[path[path.size() - 2]]), At(tree.dots[0]));
    QueueMoves(At(tree.dots[0]), At(tree.dots[1]));
    backend->ButtonUp(MouseButton::Left, At(tree.dots[1]).x, At(tree.dots[1]).y);
    backend->ButtonDown(MouseButton::Left, At(tree.dots[5]).x, At(tree.dots[5]).y);
    QueueMoves(At(tree.dots[5]), At(tree.dots[6]));
    backend->ButtonUp(MouseButton::Left, At(tree.dots[6]).x, At(tree.dots[6]).y);

    bool queued = true;
    while (queued && !ShowsFinished(tree.finished)) queued = TakeOne();
    ASSERT_TRUE(ShowsFinished(tree.finished));
    ASSERT_TRUE(queued);
    // Every texture gets a mark that its backup lacks: a restore would take it away, a stroke would add to it.
    const int slots = IMResourceManager::s_instance->FindTexture(L"no texture has this name");
    for (int handle = 0; handle < slots; ++handle) {
        IMResourceManager::s_instance->ProcessTexture(handle, [](unsigned char* bits, int, int) { bits[0] ^= 0x5A; });
    }
    const auto marked = AllTextures();
    while (TakeOne()) {
    }
    const auto after = AllTextures();
    ASSERT_EQ(after.size(), marked.size());
    for (std::size_t handle = 0; handle < marked.size(); ++handle) EXPECT_TRUE(after[handle] == marked[handle]) << handle;
    Settle();
}

TEST_F(DrawingStageTest, NothingTouchesTheTexturesAfterCompletion)
{
    const PictureTable& tree = FirTreePicture();
    std::vector<int> path = Around(15);
    Press(At(tree.dots[0]));
    for (std::size_t i = 1; i < path.size(); ++i) MoveAlong(At(tree.dots[path[i - 1]]), At(tree.dots[path[i]]));
    ASSERT_TRUE(ShowsFinished(tree.finished));
    const int finished = app->GetWorkPicture()->GetTextureIndex();
    const auto pixels = Pixels(finished);
    // The same press goes on, is released, and new presses and drags follow on the finished picture.
    MoveAlong(At(tree.dots[0]), At(tree.dots[1]));
    Release(At(tree.dots[1]));
    Press(At(tree.dots[0]));
    MoveAlong(At(tree.dots[0]), At(tree.dots[1]));
    Release(At(tree.dots[1]));
    EXPECT_EQ(Pixels(finished), pixels);
    EXPECT_TRUE(ShowsFinished(tree.finished));
    EXPECT_EQ(PraisePanels().size(), 1u) << "praised once";
}

TEST_F(DrawingStageTest, QuickSecondClickIsADoubleClickAndStartsNoDrag)
{
    const PictureTable& tree = FirTreePicture();
    const POINT a = At(tree.dots[0]);
    Press(a);
    Release(a);
    backend->AdvanceMillis(100);
    backend->ButtonDown(MouseButton::Left, a.x, a.y);
    Settle();
    EXPECT_FALSE(app->IsDragging());
}
