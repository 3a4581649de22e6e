// The finish screen, headless, after the four pictures: its texts and buttons, Print and Save As greyed without a
// pupil's name, Enter (after a press on the screen) for the pictures again, Retry, Close and Exit.
#include <gtest/gtest.h>

#include <string>

#include "ProgramFixture.h"
#include "framework/controls/IMButtonBase.h"
#include "framework/edit/IMEditBar.h"

namespace {

class FinishScreenTest : public exercise_testing::ProgramTest {
protected:
    IMDialogBase<IMEmptyView>* FinishPanel() const { return PanelWithLabel(L"ЗАДАНИЕ ВЫПОЛНЕНО"); }
    static std::vector<IMButtonBase<IMStateView>*> Buttons(IMDialogBase<IMEmptyView>* finish)
    {
        return Find<IMButtonBase<IMStateView>>(finish);
    }
    static POINT Centre(IMControl* c)
    {
        const RECT r = c->GetRect();
        return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    }
    void Click(POINT p)
    {
        Press(p);
        Release(p);
    }
    // Every control on the window, nested ones included.
    static std::size_t ControlCount(IMDialogBase<IMEmptyView>* dialog)
    {
        std::size_t n = 0;
        for (IMControl* c : Find<IMControl>(dialog)) {
            ++n;
            if (auto* nested = dynamic_cast<IMDialogBase<IMEmptyView>*>(c)) n += ControlCount(nested);
        }
        return n;
    }
};

class NamedFinishScreenTest : public FinishScreenTest {
protected:
    std::u32string PupilName() const override { return U"Аня"; }
};

enum ButtonIndex { kPrint, kSaveAs, kRetry, kClose, kExit };

}  // namespace

TEST_F(FinishScreenTest, WithoutANameItShowsTheTaskDoneAndGreysPrintAndSaveAs)
{
    RunThePictures();
    IMDialogBase<IMEmptyView>* finish = FinishPanel();
    ASSERT_NE(finish, nullptr);
    EXPECT_EQ(WindowPanels(0).size(), 1u);
    EXPECT_EQ(app->GetStagePanel(), nullptr);
    EXPECT_EQ(app->GetNextStage(), L"Dialog1") << "Enter and Retry begin with the first picture";
    EXPECT_NE(app->GetWindow()->GetFocused(), finish) << "no focus until a press";

    const auto pictures = Find<IMStaticPictureBase<IMTextureView>>(finish);
    ASSERT_GE(pictures.size(), 1u);
    const RECT back = pictures[0]->GetRect();
    EXPECT_EQ(back.right - back.left, 800);
    EXPECT_EQ(back.bottom - back.top, 600);

    constexpr int kCentred = -1;
    const struct {
        std::wstring text;
        int height;
        bool bold;
        int x;
        int y;
    } labels[] = {
        {L"Фестуга", 14, false, kCentred, 10},
        {L"Ламбирель", 18, true, kCentred, 35},
        {L"ЗАДАНИЕ ВЫПОЛНЕНО", 24, false, kCentred, 150},
        {L"Номер ЦОР:", 18, true, 30, 250},
        {L"04829", 18, false, 135, 250},
        {L"Название:", 18, true, 30, 300},
        {L"Игра «Кримбель»", 18, false, 135, 300},
        {L"Ученик:", 18, true, 30, 350},
        {L"", 18, false, 135, 350},
        {L"Статистика:", 18, true, 30, 465},
    };
    const auto found = Find<IMStaticPictureBase<IMTextView>>(finish);
    ASSERT_EQ(found.size(), std::size(labels));
    for (std::size_t i = 0; i < found.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "label " << i + 1);
        const RECT r = found[i]->GetRect();
        EXPECT_EQ(found[i]->GetText(), labels[i].text);
        EXPECT_EQ(found[i]->m_height, labels[i].height);
        EXPECT_EQ(found[i]->m_bold, labels[i].bold);
        EXPECT_EQ(found[i]->m_color, 0xFF072134u);
        EXPECT_EQ(r.left, labels[i].x == kCentred ? 400 - (r.right - r.left) / 2 : labels[i].x);
        EXPECT_EQ(r.top, labels[i].y);
        EXPECT_EQ(r.right - r.left, found[i]->GetSourceRect().right);
    }
    EXPECT_EQ(found[8]->GetRect().right - found[8]->GetRect().left, 0) << "no pupil's name, no text";

    const struct {
        int x;
        int y;
        const wchar_t* image;
        bool enabled;
    } buttons[] = {
        {30, 490, L"PrintButton", false},  {128, 490, L"SaveAsButton", false}, {535, 490, L"RetryButton", true},
        {660, 490, L"CloseButton", true},  {755, 22, L"ExitButton", true},
    };
    const auto found2 = Buttons(finish);
    ASSERT_EQ(found2.size(), std::size(buttons));
    IMResourceManager* rm = IMResourceManager::s_instance;
    for (std::size_t i = 0; i < found2.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "button " << i + 1);
        EXPECT_EQ(found2[i]->GetRect().left, buttons[i].x);
        EXPECT_EQ(found2[i]->GetRect().top, buttons[i].y);
        EXPECT_EQ(found2[i]->GetTextureIndex(), rm->FindTexture(buttons[i].image));
        EXPECT_EQ(found2[i]->IsEnabled(), buttons[i].enabled);
        EXPECT_EQ(found2[i]->GetColor(), buttons[i].enabled ? 0xFFFFFFFFu : 0xFF808080u);
    }

    // The grey buttons ignore clicks: nothing opens, the screen stays.
    const std::size_t controls = ControlCount(app->GetWindow());
    for (ButtonIndex b : {kPrint, kSaveAs}) {
        Click(Centre(found2[b]));
        EXPECT_EQ(ControlCount(app->GetWindow()), controls);
        EXPECT_EQ(FinishPanel(), finish);
        EXPECT_EQ(found2[b]->GetState(), 1) << "drawn disabled after the press";
    }
}

TEST_F(FinishScreenTest, EnterAfterAPressOnTheScreenRunsTheFourPicturesAgain)
{
    RunThePictures();
    IMDialogBase<IMEmptyView>* finish = FinishPanel();
    ASSERT_NE(finish, nullptr);
    Key(VK_RETURN);
    EXPECT_EQ(FinishPanel(), finish) << "Enter before a press does nothing";
    EXPECT_EQ(app->GetStagePanel(), nullptr);

    Click(POINT{400, 420});
    EXPECT_EQ(app->GetWindow()->GetFocused(), finish);
    backend->KeyDown(VK_RETURN);
    backend->KeyDown(VK_RETURN, true);
    Settle();
    backend->KeyUp(VK_RETURN);
    Settle();
    EXPECT_EQ(FinishPanel(), nullptr);
    ASSERT_NE(app->GetStagePanel(), nullptr);
    EXPECT_EQ(app->GetNextStage(), L"Dialog2") << "one press, one picture";
    EXPECT_EQ(app->GetExamplePicture()->GetPosition().x, 68) << "the fir tree at once";
    EXPECT_FALSE(app->IsInstructionPlaying());
    EXPECT_TRUE(PraisePanels().empty()) << "no instruction video";
    EXPECT_EQ(WindowPanels(0).size(), 1u);
    EXPECT_EQ(app->GetWindow()->GetFocused(), app->GetStagePanel());

    RunThePictures();
    EXPECT_NE(FinishPanel(), nullptr) << "the finish screen again";
    EXPECT_EQ(app->GetStagePanel(), nullptr);
    EXPECT_EQ(WindowPanels(0).size(), 1u);
}

TEST_F(NamedFinishScreenTest, RetryBuildsAFreshStartScreenAndTheNextRunBeginsWithTheFirstPicture)
{
    RunThePictures();
    IMDialogBase<IMEmptyView>* finish = FinishPanel();
    ASSERT_NE(finish, nullptr);
    const auto labels = Find<IMStaticPictureBase<IMTextView>>(finish);
    ASSERT_EQ(labels.size(), 10u);
    EXPECT_EQ(labels[8]->GetText(), L"Аня") << "the pupil's name";

    Click(Centre(Buttons(finish)[kRetry]));
    EXPECT_EQ(FinishPanel(), nullptr);
    IMDialogBase<IMEmptyView>* start = PanelWithLabel(L"Описание:");
    ASSERT_NE(start, nullptr);
    EXPECT_EQ(WindowPanels(0).size(), 1u);
    const auto edits = Find<IMEditBar>(start);
    ASSERT_EQ(edits.size(), 1u);
    EXPECT_EQ(edits[0]->GetText(), L"") << "a fresh edit bar";
    EXPECT_EQ(app->GetWindow()->GetFocused(), start);
    EXPECT_EQ(app->GetNextStage(), L"Dialog1");

    backend->Text(U"Оля");
    Key(VK_RETURN);
    EXPECT_EQ(app->GetStudentName(), L"Оля");
    EXPECT_TRUE(app->IsInstructionPlaying());
    Key(VK_ESCAPE);
    EXPECT_EQ(app->GetExamplePicture()->GetPosition().x, 68) << "the fir tree";
    EXPECT_EQ(app->GetNextStage(), L"Dialog2");
}

TEST_F(FinishScreenTest, CloseAndExitEndTheProgramThroughTheWindowsCloseSignal)
{
    for (ButtonIndex b : {kClose, kExit}) {
        SCOPED_TRACE(b == kClose ? "Close" : "Exit");
        if (b == kExit) {
            TearDown();
            SetUp();
        }
        RunThePictures();
        IMDialogBase<IMEmptyView>* finish = FinishPanel();
        ASSERT_NE(finish, nullptr);
        int closes = 0;
        app->GetWindow()->ConnectClose([&closes](const IMEvent&) {
            ++closes;
            return 0L;
        });
        const POINT p = Centre(Buttons(finish)[b]);
        backend->MouseMove(p.x, p.y);
        backend->ButtonDown(platform::MouseButton::Left, p.x, p.y);
        backend->ButtonUp(platform::MouseButton::Left, p.x, p.y);
        EXPECT_TRUE(Settle()) << "the main loop ends";
        EXPECT_EQ(closes, 1);
    }
}
