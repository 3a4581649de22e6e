// The screens over the pictures, headless: the praise after each picture, the exit menu (F12) and the credits
// panel (Ctrl+I), with the cursor's display count they leave behind.
#include <gtest/gtest.h>

#include <string>

#include "ProgramFixture.h"
#include "exercise/PraisePairs.h"
#include "exercise/RuntimeRandom.h"
#include "framework/controls/IMButtonBase.h"
#include "framework/text/IMTextView.h"

using exercise_testing::Around;
using exercise_testing::ExpectRect;
using platform::MouseButton;

namespace {

using exercise_testing::kCreditsExit;
using exercise_testing::kMenuCancel;
using exercise_testing::kMenuClose;
using exercise_testing::kMenuRetry;

class ScreensTest : public exercise_testing::ProgramTest {
protected:
    void CompleteFirTree() { Drag(FirTreePicture(), Around(15)); }
    // A click without moving the clock, so a praise under way is not hurried.
    void Click(POINT p)
    {
        backend->MouseMove(p.x, p.y);
        backend->ButtonDown(MouseButton::Left, p.x, p.y);
        backend->ButtonUp(MouseButton::Left, p.x, p.y);
        Settle();
    }
    void CtrlKey(int vk)
    {
        backend->KeyDown(VK_CONTROL);
        Settle();
        Key(vk);
        backend->KeyUp(VK_CONTROL);
        Settle();
    }
    IMDialogBase<IMEmptyView>* Menu() const
    {
        const auto panels = WindowPanels(1099);
        return panels.size() == 1 ? panels[0] : nullptr;
    }
    IMDialogBase<IMEmptyView>* Credits() const
    {
        const auto panels = WindowPanels(9999);
        return panels.size() == 1 ? panels[0] : nullptr;
    }
    // The state of the praise sound's stream; the sound system hands out the earlier stream for a known name.
    static int SoundState(int pair)
    {
        IMResourceManager* rm = IMResourceManager::s_instance;
        const std::wstring name = GetPraisePair(pair).soundName;
        const PraiseBytes bytes = FindPraiseBytes(name);
        const unsigned long id = rm->LoadSound(name, bytes.data, bytes.size);
        return id != 0 && rm->FindStream(id) != nullptr ? rm->FindStream(id)->GetState() : -1;
    }
    static RECT Rect(IMControl* c) { return c->GetRect(); }
};

}  // namespace

TEST(PraiseChoice, FiveEqualRangesOfTheGenerator)
{
    const struct {
        int r;
        int index;
    } cases[] = {{0, 0}, {6553, 0}, {6554, 1}, {13107, 1}, {13108, 2}, {19660, 2},
                 {19661, 3}, {26214, 3}, {26215, 4}, {32767, 4}};
    for (const auto& c : cases) EXPECT_EQ(PraiseIndex(c.r), c.index) << "r = " << c.r;
    EXPECT_STREQ(GetPraisePair(0).soundName, L"bravo_sound");
    EXPECT_STREQ(GetPraisePair(1).soundName, L"gotovo_sound");
    EXPECT_STREQ(GetPraisePair(4).soundName, L"ura_sound");
    for (int i = 0; i < kPraisePairs; ++i) {
        EXPECT_GT(FindPraiseBytes(GetPraisePair(i).soundName).size, 0u);
        EXPECT_GT(FindPraiseBytes(GetPraisePair(i).videoArray).size, 0u);
    }
}

TEST_F(ScreensTest, APraiseShowsTheCloudAndAVideoAndItsEndOpensTheNextPicture)
{
    IMDialogBase<IMEmptyView>* stage = app->GetStagePanel();
    CompleteFirTree();
    const auto praises = PraisePanels();
    ASSERT_EQ(praises.size(), 1u);
    const auto videos = Find<IMAnimationBase<IMTheoraView>>(praises[0]);
    const auto pictures = Find<IMStaticPictureBase<IMTextureView>>(praises[0]);
    ASSERT_EQ(videos.size(), 1u);
    ASSERT_EQ(pictures.size(), 1u);
    IMResourceManager* rm = IMResourceManager::s_instance;
    EXPECT_EQ(pictures[0]->GetTextureIndex(), rm->FindTexture(L"oblako_png"));
    ExpectRect(Rect(pictures[0]), 10, 10, 516, 360);
    ExpectRect(Rect(videos[0]), 103, 86, 423, 286);
    EXPECT_EQ(videos[0]->m_framePeriod, 5000);
    EXPECT_TRUE(videos[0]->IsPlaying());
    // The cloud is painted over the video: it was added after it.
    EXPECT_EQ(praises[0]->GetLayers().at(0).front(), videos[0]);

    // Further presses on the finished picture never praise again.
    const PictureTable& tree = FirTreePicture();
    Drag(tree, {0, 1});
    EXPECT_EQ(PraisePanels().size(), 1u);

    const PraiseEnd end = EndPraise();
    EXPECT_FALSE(end.quit);
    // Twenty-six frames at twelve a second, less the clock spent on the drag above.
    EXPECT_GT(end.millis, 0);
    EXPECT_LE(end.millis, 2300);
    EXPECT_NE(app->GetStagePanel(), stage);
    EXPECT_EQ(app->GetNextStage(), L"Dialog3");
    EXPECT_EQ(app->GetExamplePicture()->GetPosition().x, 42) << "the house follows";
    EXPECT_EQ(rm->GetTextureWidth(rm->FindTexture(L"oblako_png")), 0) << "the cloud went with its panel";
}

TEST_F(ScreensTest, ThePraisePairFollowsTheGenerator)
{
    // Seeds whose first value falls in each of the five ranges.
    std::vector<std::uint32_t> seeds(kPraisePairs, 0);
    std::vector<bool> seen(kPraisePairs, false);
    for (std::uint32_t seed = 1; std::find(seen.begin(), seen.end(), false) != seen.end(); ++seed) {
        RuntimeSrand(seed);
        const int index = PraiseIndex(RuntimeRand());
        if (!seen[static_cast<std::size_t>(index)]) {
            seen[static_cast<std::size_t>(index)] = true;
            seeds[static_cast<std::size_t>(index)] = seed;
        }
    }
    for (int pair = 0; pair < kPraisePairs; ++pair) {
        SCOPED_TRACE(testing::Message() << "pair " << pair);
        if (pair > 0) {
            TearDown();
            SetUp();
        }
        RuntimeSrand(seeds[static_cast<std::size_t>(pair)]);
        CompleteFirTree();
        ASSERT_EQ(PraisePanels().size(), 1u);
        EXPECT_EQ(SoundState(pair), CSoundStream::kPlaying);
        for (int other = 0; other < kPraisePairs; ++other) {
            if (other != pair) {
                EXPECT_EQ(SoundState(other), CSoundStream::kStopped) << "pair " << other;
            }
        }
    }
}

TEST_F(ScreensTest, F12OpensOneMenuOverEverythingThatTakesEveryMouseEvent)
{
    const int cursor = CursorCount();
    const PictureTable& tree = FirTreePicture();
    const POINT dot = At(tree.dots[0]);
    const std::uint32_t before = backend->PixelAt(dot.x + 40, dot.y + 40);
    Key(VK_F12);
    IMDialogBase<IMEmptyView>* menu = Menu();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(app->GetMenuPanel(), menu);
    EXPECT_EQ(CursorCount(), cursor + 1);

    // Veil, then the box with its background, three buttons and four frame lines.
    const auto veil = Find<IMStaticPictureBase<IMTextureView>>(menu, 0);
    ASSERT_EQ(veil.size(), 1u);
    ExpectRect(Rect(veil[0]), 0, 0, 800, 600);
    EXPECT_EQ(veil[0]->GetColor(), 0x4B000096u);
    const auto boxes = Find<IMDialogBase<IMEmptyView>>(menu, 1);
    ASSERT_EQ(boxes.size(), 1u);
    ExpectRect(Rect(boxes[0]), 332, 200, 468, 400);
    const auto buttons = Find<IMButtonBase<IMStateView>>(boxes[0]);
    ASSERT_EQ(buttons.size(), 3u);
    const int buttonTops[] = {20, 80, 140};  // Retry, Close, Cancel
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(buttons[i]->GetPosition().x, 10) << i;
        EXPECT_EQ(buttons[i]->GetPosition().y, buttonTops[i]) << i;
    }
    // The background, stretched from 100 pixels above the box, then the left, top, right and bottom frame lines.
    const RECT boxPictures[] = {{0, -100, 136, 300}, {0, 0, 1, 200}, {0, 0, 136, 1}, {135, 0, 136, 200}, {0, 199, 136, 200}};
    const auto pictures = Find<IMStaticPictureBase<IMTextureView>>(boxes[0]);
    ASSERT_EQ(pictures.size(), 5u);
    for (std::size_t i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        const RECT& r = boxPictures[i];
        ExpectRect(Rect(pictures[i]), r.left, r.top, r.right, r.bottom);
    }
    const std::uint32_t veiled = backend->PixelAt(dot.x + 40, dot.y + 40);
    for (int shift : {0, 8, 16}) {
        EXPECT_LT((veiled >> shift) & 0xFF, ((before >> shift) & 0xFF) + 1u) << "the veil darkens";
    }
    EXPECT_NE(veiled, before);

    // Held or pressed again, F12 builds nothing more.
    backend->KeyDown(VK_F12);
    backend->KeyDown(VK_F12, true);
    Settle();
    backend->KeyUp(VK_F12);
    Settle();
    EXPECT_EQ(WindowPanels(1099).size(), 1u);
    EXPECT_EQ(CursorCount(), cursor + 1);

    // A press on a dot of the work picture beneath reaches nothing.
    Press(dot);
    EXPECT_EQ(app->GetWindow()->GetHovered(), menu);
    EXPECT_FALSE(app->IsDragging());
    Release(dot);
}

TEST_F(ScreensTest, CancelClosesTheMenuAndEachOpeningRaisesTheCursorCountOnce)
{
    const int cursor = CursorCount();
    for (int i = 1; i <= 3; ++i) {
        Key(VK_F12);
        ASSERT_NE(Menu(), nullptr);
        Click(kMenuCancel);
        EXPECT_EQ(app->GetMenuPanel(), nullptr);
        EXPECT_EQ(WindowPanels(1099).size(), 0u);
        EXPECT_EQ(CursorCount(), cursor + i);
    }
    // The picture takes the mouse again.
    Press(At(FirTreePicture().dots[0]));
    EXPECT_TRUE(app->IsDragging());
}

TEST_F(ScreensTest, RetryDuringAPictureReturnsThroughTheStartScreenToTheFirstPicture)
{
    CompleteFirTree();
    NextPicture();
    ASSERT_EQ(app->GetExamplePicture()->GetPosition().x, 42) << "the house";
    IMDialogBase<IMEmptyView>* house = app->GetStagePanel();
    Key(VK_F12);
    Click(kMenuRetry);
    EXPECT_EQ(app->GetMenuPanel(), nullptr);
    EXPECT_EQ(app->GetStagePanel(), nullptr) << "the run starts again with the start screen";
    EXPECT_FALSE(app->IsInstructionPlaying());
    ASSERT_NE(PanelWithLabel(L"Описание:"), nullptr);
    EXPECT_EQ(WindowPanels(0).size(), 1u) << "the house is gone, the start screen alone";
    EXPECT_EQ(app->GetNextStage(), L"Dialog1");
    Key(VK_RETURN);
    EXPECT_TRUE(app->IsInstructionPlaying());
    Key(VK_ESCAPE);
    EXPECT_NE(app->GetStagePanel(), house);
    EXPECT_EQ(app->GetExamplePicture()->GetPosition().x, 68) << "the fir tree again";
    EXPECT_EQ(app->GetNextStage(), L"Dialog2");
    EXPECT_EQ(WindowPanels(0).size(), 1u) << "the abandoned stage is gone";
}

TEST_F(ScreensTest, RetryDuringAPraiseLeavesThePraiseToEndAloneOverNothing)
{
    CompleteFirTree();
    ASSERT_EQ(PraisePanels().size(), 1u);
    Key(VK_F12);
    Click(kMenuRetry);
    Key(VK_RETURN);
    Key(VK_ESCAPE);
    IMDialogBase<IMEmptyView>* restarted = app->GetStagePanel();
    ASSERT_NE(restarted, nullptr);
    EXPECT_EQ(PraisePanels().size(), 1u) << "the praise plays on beneath";
    const PraiseEnd end = EndPraise();
    EXPECT_FALSE(end.quit);
    EXPECT_GT(end.millis, 0);
    EXPECT_EQ(app->GetStagePanel(), restarted) << "the praise's end closes only its own panel";
    EXPECT_EQ(app->GetNextStage(), L"Dialog2");
    EXPECT_EQ(WindowPanels(0).size(), 1u);
}

TEST_F(ScreensTest, CloseEndsTheProgramThroughTheWindowsCloseSignal)
{
    int closes = 0;
    app->GetWindow()->ConnectClose([&closes](const IMEvent&) {
        ++closes;
        return 0L;
    });
    Key(VK_F12);
    backend->MouseMove(kMenuClose.x, kMenuClose.y);
    backend->ButtonDown(MouseButton::Left, kMenuClose.x, kMenuClose.y);
    backend->ButtonUp(MouseButton::Left, kMenuClose.x, kMenuClose.y);
    EXPECT_TRUE(Settle()) << "the main loop ends";
    EXPECT_EQ(closes, 1);
}

TEST_F(ScreensTest, CtrlIOpensTheCreditsAboveEverythingAndOnlyExitClosesThem)
{
    const int cursor = CursorCount();
    Key('I');
    EXPECT_EQ(Credits(), nullptr) << "I alone";
    CtrlKey('I');
    IMDialogBase<IMEmptyView>* credits = Credits();
    ASSERT_NE(credits, nullptr);
    EXPECT_TRUE(IMApp<App>::IsCreditsOpen());
    EXPECT_EQ(CursorCount(), cursor + 1);

    // The caption, then each role followed by its people (whose names are the program's own); null for a name.
    const struct {
        int y;
        int height;
        const wchar_t* caption;
    } lines[] = {{18, 25, L"Ламбирель"},
                 {90, 21, L"Авторы:"},
                 {110, 20, nullptr},
                 {130, 20, nullptr},
                 {170, 21, L"Руководитель проекта:"},
                 {190, 20, nullptr},
                 {230, 21, L"Программисты:"},
                 {250, 20, nullptr},
                 {270, 20, nullptr},
                 {310, 21, L"Художник:"},
                 {330, 20, nullptr},
                 {370, 21, L"Дизайнер-аниматор:"},
                 {390, 20, nullptr},
                 {430, 21, L"Трёхмерная графика:"},
                 {450, 20, nullptr}};
    const auto labels = Find<IMStaticPictureBase<IMTextView>>(credits);
    ASSERT_EQ(labels.size(), std::size(lines));
    for (std::size_t i = 0; i < labels.size(); ++i) {
        SCOPED_TRACE(i);
        if (lines[i].caption != nullptr) {
            EXPECT_EQ(labels[i]->GetText(), lines[i].caption);
        } else {
            EXPECT_FALSE(labels[i]->GetText().empty());
        }
        EXPECT_EQ(labels[i]->GetPosition().x, 22);
        EXPECT_EQ(labels[i]->GetPosition().y, lines[i].y);
        EXPECT_EQ(labels[i]->m_height, lines[i].height);
        EXPECT_EQ(labels[i]->m_color, 0xFF072134u);
        EXPECT_FALSE(labels[i]->m_bold);
        EXPECT_GT(labels[i]->GetRect().right, labels[i]->GetRect().left) << "sized to its text";
    }
    EXPECT_EQ(Find<IMButtonBase<IMStateView>>(credits).size(), 1u);

    // A second Ctrl+I, F12 (the menu goes beneath) and a click beside Exit change nothing of the panel.
    CtrlKey('I');
    EXPECT_EQ(WindowPanels(9999).size(), 1u);
    EXPECT_EQ(CursorCount(), cursor + 1);
    Key(VK_F12);
    ASSERT_NE(Menu(), nullptr);
    Click(kMenuCancel);
    EXPECT_EQ(app->GetWindow()->GetHovered(), credits);
    EXPECT_NE(Menu(), nullptr) << "the menu beneath is out of the mouse's reach";
    EXPECT_EQ(Credits(), credits);

    Click(kCreditsExit);
    EXPECT_EQ(Credits(), nullptr);
    EXPECT_FALSE(IMApp<App>::IsCreditsOpen());
    EXPECT_EQ(CursorCount(), cursor + 1) << "the menu's show stays, the credits' shows are given back";
    EXPECT_NE(Menu(), nullptr);

    // Ctrl with the numeric keypad's 9 opens a fresh panel.
    CtrlKey(VK_NUMPAD9);
    ASSERT_NE(Credits(), nullptr);
    EXPECT_TRUE(IMApp<App>::IsCreditsOpen());
    Click(kCreditsExit);
    EXPECT_FALSE(IMApp<App>::IsCreditsOpen());
}

TEST_F(ScreensTest, TheCreditsGiveBackExactlyTheCursorShowsTheyMade)
{
    const struct {
        int before;
        int open;
    } cases[] = {{-2, 2}, {0, 2}, {1, 2}, {3, 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "count " << c.before);
        while (CursorCount() > c.before) ShowCursor(FALSE);
        while (CursorCount() < c.before) ShowCursor(TRUE);
        CtrlKey('I');
        ASSERT_NE(Credits(), nullptr);
        EXPECT_EQ(CursorCount(), c.open);
        Click(kCreditsExit);
        EXPECT_EQ(Credits(), nullptr);
        EXPECT_EQ(CursorCount(), c.before);
    }
}

TEST_F(ScreensTest, TheFinalPraiseEndsWithAnExitPictureThatClosesTheGivenPanel)
{
    IMDialogBase<IMEmptyView>* stage = app->GetStagePanel();
    app->ShowFinalPraise(stage);
    Settle();
    const auto praises = PraisePanels();
    ASSERT_EQ(praises.size(), 1u);
    IMDialogBase<IMEmptyView>* praise = praises[0];
    const auto exits = Find<IMStaticPictureBase<IMTextureView>>(praise, 901);
    ASSERT_EQ(exits.size(), 1u);
    ExpectRect(Rect(exits[0]), 740, 10, 780, 50);
    EXPECT_TRUE(exits[0]->IsHidden());
    ExpectRect(Rect(Find<IMAnimationBase<IMTheoraView>>(praise)[0]), 230, 176, 550, 376);
    ExpectRect(Rect(Find<IMStaticPictureBase<IMTextureView>>(praise, 0)[0]), 137, 100, 643, 450);

    const PraiseEnd end = EndPraise();
    EXPECT_FALSE(end.quit);
    EXPECT_GT(end.millis, 0);
    EXPECT_EQ(app->GetStagePanel(), stage) << "nothing closes the stage by itself";
    EXPECT_EQ(Find<IMControl>(praise).size(), 1u) << "video and cloud are gone";
    EXPECT_FALSE(exits[0]->IsHidden());

    Click(POINT{760, 30});
    EXPECT_NE(app->GetStagePanel(), stage);
    EXPECT_EQ(app->GetNextStage(), L"Dialog3");
}
