// The whole program, headless: the four pictures drawn with injected mouse events, strays, releases, completion.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "ProgramFixture.h"

using platform::MouseButton;

namespace {

class DrawingStageTest : public exercise_testing::ProgramTest {};

using exercise_testing::Around;

}  // namespace

TEST_F(DrawingStageTest, EveryPictureIsCompletedByDraggingAlongItsLinesAndThenTheProgramEnds)
{
    const auto& stages = exercise_testing::RunDrawings();
    for (std::size_t s = 0; s < 4; ++s) {
        const exercise_testing::StageDrawing& stage = stages[s];
        SCOPED_TRACE(testing::Message() << "stage " << s + 1);
        ASSERT_NE(app->GetWorkPicture(), nullptr);
        EXPECT_EQ(app->GetExamplePicture()->GetPosition().x, stage.example.x);
        EXPECT_EQ(app->GetExamplePicture()->GetPosition().y, stage.example.y);
        EXPECT_EQ(WorkOrigin().x, stage.work.x);
        EXPECT_EQ(WorkOrigin().y, stage.work.y);
        for (std::size_t p = 0; p < stage.presses.size(); ++p) {
            EXPECT_FALSE(ShowsFinished(stage.picture.finished));
            Drag(stage.picture, stage.presses[p]);
        }
        EXPECT_EQ(app->RemainingSegments(), 0u);
        EXPECT_TRUE(ShowsFinished(stage.picture.finished));
        EXPECT_FALSE(app->IsDragging());
        EXPECT_EQ(PraisePanels().size(), 1u) << "one praise";
        if (s < 3) {
            NextPicture();
        } else {
            EXPECT_TRUE(EndPraise().quit) << "after the fourth picture's praise the main loop ends";
        }
    }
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
        // After the release the texture holds exactly its committed copy.
        IMResourceManager::s_instance->RestoreFromBackup(work);
        const auto committed = Pixels(work);
        if (c.remaining == 14) {
            EXPECT_EQ(committed, beforeRelease) << "the stroke up to the last move is kept";
        }
    }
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
