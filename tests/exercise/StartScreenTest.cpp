// The start screen, headless: its controls, the description's viewport and scroll bar, the pupil's name and the
// start by Enter or by the start button, the exit button, and the focus rules around it.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>

#include "ProgramFixture.h"
#include "framework/controls/IMButtonBase.h"
#include "framework/edit/IMEditBar.h"
#include "framework/scroll/IMScroll.h"

using exercise_testing::ExpectRect;

namespace {

class StartScreenTest : public exercise_testing::ProgramTest {
protected:
    bool PassesStartScreen() const override { return false; }
    void BeforeStartScreen() override
    {
        if (description) app->SetInfo(app->GetNumber(), app->GetName(), *description);
    }

    IMDialogBase<IMEmptyView>* StartPanel() const { return PanelWithLabel(L"Описание:"); }
    static IMEditBar* EditBar(IMDialogBase<IMEmptyView>* start) { return Find<IMEditBar>(start).at(0); }
    static IMScroll* Bar(IMDialogBase<IMEmptyView>* start) { return Find<IMScroll>(start).at(0); }
    // The viewport is the one plain panel among the start panel's children.
    static IMDialogBase<IMEmptyView>* Viewport(IMDialogBase<IMEmptyView>* start)
    {
        for (auto* dialog : Find<IMDialogBase<IMEmptyView>>(start)) {
            if (dynamic_cast<IMEditBar*>(dialog) == nullptr && dynamic_cast<IMScroll*>(dialog) == nullptr) return dialog;
        }
        return nullptr;
    }
    static IMDialogBase<IMEmptyView>* Content(IMDialogBase<IMEmptyView>* start)
    {
        return Find<IMDialogBase<IMEmptyView>>(Viewport(start)).at(0);
    }
    static IMStaticPictureBase<IMTextView>* Description(IMDialogBase<IMEmptyView>* start)
    {
        return Find<IMStaticPictureBase<IMTextView>>(Content(start)).at(0);
    }
    static POINT Centre(IMControl* c, POINT origin = POINT{0, 0})
    {
        const RECT r = c->GetRect();
        return POINT{origin.x + (r.left + r.right) / 2, origin.y + (r.top + r.bottom) / 2};
    }
    static POINT Origin(IMControl* c) { return POINT{c->GetRect().left, c->GetRect().top}; }
    void Click(POINT p)
    {
        Press(p);
        Release(p);
    }
    // Enter with an auto-repeated second key-down queued behind the first.
    void HeldEnter()
    {
        backend->KeyDown(VK_RETURN);
        backend->KeyDown(VK_RETURN, true);
        Settle();
        backend->KeyUp(VK_RETURN);
        Settle();
    }
    // The sum of the screen's colour channels over a rectangle.
    long Ink(const RECT& r) const
    {
        long sum = 0;
        for (int y = r.top; y < r.bottom; ++y) {
            for (int x = r.left; x < r.right; ++x) {
                const std::uint32_t p = backend->PixelAt(x, y);
                sum += static_cast<long>((p & 0xFF) + ((p >> 8) & 0xFF) + ((p >> 16) & 0xFF));
            }
        }
        return sum;
    }
    int DarkPixels(const RECT& r) const
    {
        int n = 0;
        for (int y = r.top; y < r.bottom; ++y) {
            for (int x = r.left; x < r.right; ++x) {
                const std::uint32_t p = backend->PixelAt(x, y);
                n += ((p >> 16) & 0xFF) < 0x60 && ((p >> 8) & 0xFF) < 0x60 && (p & 0xFF) < 0x80 ? 1 : 0;
            }
        }
        return n;
    }
    std::vector<std::uint32_t> Rows(int top, int bottom, int left, int right) const
    {
        std::vector<std::uint32_t> out;
        for (int y = top; y < bottom; ++y) {
            for (int x = left; x < right; ++x) out.push_back(backend->PixelAt(x, y));
        }
        return out;
    }
    // Lines of one word joined by line feeds.
    static std::wstring Lines(int count)
    {
        std::wstring text;
        for (int i = 0; i < count; ++i) text += i == 0 ? L"Строка" : L"\nСтрока";
        return text;
    }

    std::optional<std::wstring> description;
};

// A pupil quicker than the window: the name and Enter wait in the queue while the program opens, so they reach the
// start screen before its first idle pass has joined it to the window.
class EarlyKeysTest : public StartScreenTest {
protected:
    void BeforeStartScreen() override
    {
        backend->Text(U"Аня");
        backend->KeyDown(VK_RETURN);
        backend->KeyUp(VK_RETURN);
    }
};

}  // namespace

TEST_F(StartScreenTest, TheScreenHoldsItsControlsInOrderWithTheFocusInTheEditBar)
{
    IMDialogBase<IMEmptyView>* start = StartPanel();
    ASSERT_NE(start, nullptr);
    EXPECT_EQ(WindowPanels(0).size(), 1u) << "the first screen, alone";
    EXPECT_FALSE(app->IsInstructionPlaying());
    ExpectRect(start->GetRect(), 0, 0, 800, 600);

    enum Kind { kPicture, kLabel, kPanel, kBar, kEdit, kButton };
    constexpr int kCentred = -1;
    const struct {
        Kind kind;
        int x;
        int y;
        std::wstring text;  // a label's text or a picture's or button's image
        int height;
        bool bold;
    } rows[] = {
        {kPicture, 0, 0, L"DefaultBackGround", 0, false},
        {kLabel, kCentred, 10, L"Фестуга", 14, false},
        {kLabel, kCentred, 35, L"Ламбирель", 18, true},
        {kLabel, 30, 115, L"Номер ЦОР:", 18, true},
        {kLabel, 135, 115, L"04829", 18, false},
        {kLabel, 30, 152, L"Название:", 18, true},
        {kLabel, 135, 152, L"Игра «Кримбель»", 18, false},
        {kLabel, 30, 188, L"Описание:", 18, true},
        {kPanel, 119, 187, L"", 0, false},
        {kBar, 712, 187, L"", 0, false},
        {kLabel, 30, 460, L"Ученик:", 18, true},
        {kEdit, 135, 460, L"", 0, false},
        {kButton, 690, 450, L"StartPopStartButton", 0, false},
        {kButton, 755, 22, L"ExitButton", 0, false},
        {kLabel, 30, 520, L"Клавиши:", 18, true},
        {kPicture, 135, 517, L"EscButton", 0, false},
        {kLabel, 180, 520, L"- пропустить инструкцию;", 16, false},
        {kPicture, 350, 517, L"F1Button", 0, false},
        {kLabel, 395, 520, L"- повторить инструкцию;", 16, false},
        {kPicture, 555, 517, L"F12Button", 0, false},
        {kLabel, 600, 520, L"- выход", 16, false},
    };
    const auto& children = start->GetLayers().at(0);
    ASSERT_EQ(start->GetLayers().size(), 1u) << "everything on layer 0";
    ASSERT_EQ(children.size(), std::size(rows));
    IMResourceManager* rm = IMResourceManager::s_instance;
    for (std::size_t i = 0; i < children.size(); ++i) {
        const auto& row = rows[i];
        IMControl* c = children[i];
        SCOPED_TRACE(testing::Message() << "control " << i + 2);
        const RECT r = c->GetRect();
        if (row.x != kCentred) {
            EXPECT_EQ(r.left, row.x);
        }
        EXPECT_EQ(r.top, row.y);
        switch (row.kind) {
        case kPicture: {
            auto* picture = dynamic_cast<IMStaticPictureBase<IMTextureView>*>(c);
            ASSERT_NE(picture, nullptr);
            EXPECT_EQ(picture->GetTextureIndex(), rm->FindTexture(row.text));
            EXPECT_EQ(picture->GetColor(), 0xFFFFFFFFu);
            break;
        }
        case kLabel: {
            auto* label = dynamic_cast<IMStaticPictureBase<IMTextView>*>(c);
            ASSERT_NE(label, nullptr);
            EXPECT_EQ(label->GetText(), row.text);
            EXPECT_EQ(label->m_height, row.height);
            EXPECT_EQ(label->m_bold, row.bold);
            EXPECT_EQ(label->m_color, 0xFF072134u);
            const RECT text = label->GetSourceRect();
            EXPECT_GT(text.right, 0);
            EXPECT_EQ(r.right - r.left, text.right - text.left) << "as large as its text";
            EXPECT_EQ(r.bottom - r.top, text.bottom - text.top);
            if (row.x == kCentred) {
                EXPECT_EQ(r.left, 400 - (r.right - r.left) / 2);
            }
            break;
        }
        case kPanel:
            EXPECT_EQ(c, Viewport(start));
            break;
        case kBar:
            EXPECT_NE(dynamic_cast<IMScroll*>(c), nullptr);
            break;
        case kEdit:
            EXPECT_NE(dynamic_cast<IMEditBar*>(c), nullptr);
            break;
        case kButton: {
            auto* button = dynamic_cast<IMButtonBase<IMStateView>*>(c);
            ASSERT_NE(button, nullptr);
            EXPECT_EQ(button->GetTextureIndex(), rm->FindTexture(row.text));
            EXPECT_TRUE(button->IsEnabled());
            break;
        }
        }
    }
    ExpectRect(children[0]->GetRect(), 0, 0, 800, 600);
    ExpectRect(Viewport(start)->GetRect(), 119, 187, 712, 423);
    ExpectRect(Bar(start)->GetRect(), 712, 187, 726, 427);
    ExpectRect(EditBar(start)->GetRect(), 135, 460, 655, 480);
    EXPECT_EQ(EditBar(start)->GetText(), L"");

    IMStaticPictureBase<IMTextView>* text = Description(start);
    EXPECT_EQ(text->GetText(), app->GetDescription());
    EXPECT_TRUE(text->m_wrap);
    EXPECT_EQ(text->m_height, 18);
    EXPECT_LE(text->GetRect().right, 593) << "wrapped at the viewport's width";

    EXPECT_EQ(app->GetWindow()->GetFocused(), start);
    EXPECT_EQ(start->GetFocused(), EditBar(start));
    EXPECT_TRUE(EditBar(start)->GetEdit()->IsFocused());
    backend->Text(U"Аня");
    Settle();
    EXPECT_EQ(EditBar(start)->GetText(), L"Аня") << "typing goes into the edit bar at once";
}

TEST_F(StartScreenTest, TheDescriptionScrollsInItsViewportOnlyWhenTallerThanIt)
{
    // One line's height decides how many lines fit the 236 pixels of the viewport.
    description = Lines(1);
    TearDown();
    SetUp();
    const int line = Description(StartPanel())->GetRect().bottom;
    ASSERT_GT(line, 0);
    const int fitting = 236 / line;

    // The screen without a scroll bar, beneath the viewport, to see that a long text is clipped.
    description.reset();
    TearDown();
    SetUp();
    const std::vector<std::uint32_t> beneath = Rows(423, 445, 119, 712);

    const struct {
        std::wstring description;
        int height;  // of the content panel
        bool shown;
    } cases[] = {
        {L"", 235, false},
        {Lines(fitting), fitting * line, false},
        {Lines(fitting + 1), (fitting + 1) * line, true},
        {Lines(3 * fitting), 3 * fitting * line, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "content of " << c.height << " pixels");
        description = c.description;
        TearDown();
        SetUp();
        IMDialogBase<IMEmptyView>* start = StartPanel();
        ASSERT_NE(start, nullptr);
        IMDialogBase<IMEmptyView>* content = Content(start);
        ExpectRect(content->GetRect(), 0, 0, 593, c.height);
        IMScroll* bar = Bar(start);
        EXPECT_EQ(bar->IsHidden(), !c.shown);
        EXPECT_EQ(bar->GetMin(), 0);
        EXPECT_EQ(bar->GetMax(), c.height);
        EXPECT_EQ(bar->GetPage(), 236);
        EXPECT_EQ(Rows(423, 445, 119, 712), beneath) << "nothing of the text below the viewport";
        if (!c.shown) continue;

        // The down button moves the text a tenth of the page, the largest position puts the last line at the bottom.
        const RECT viewport{119, 187, 712, 423};
        const long before = Ink(viewport);
        Click(Centre(bar->GetDownButton(), Origin(bar)));
        EXPECT_EQ(content->GetRect().top, -std::min(23, c.height - 236)) << "no further than the last line";
        EXPECT_NE(Ink(viewport), before) << "the text moved";
        bar->SetPosition(c.height);
        Settle();
        EXPECT_EQ(content->GetRect().top, 236 - c.height);
        EXPECT_EQ(content->GetRect().top + Description(start)->GetRect().bottom, 236);
        EXPECT_GT(DarkPixels(RECT{119, 423 - line, 300, 423}), 20) << "the last line shows at the bottom";
        EXPECT_EQ(Rows(423, 445, 119, 712), beneath);
    }
}

TEST_F(StartScreenTest, EnterOrTheStartButtonStartsOnceWithTheNameTypedSoFar)
{
    // A long description, so that the scroll bar is there to be clicked.
    description = Lines(40);
    const struct {
        const char* what;
        bool button;       // the start button, else Enter
        bool clickAway;    // on the description or the bar, after the first half of the name
        bool onBar;
        std::wstring name;
    } cases[] = {
        {"Enter in the edit bar", false, false, false, L"Аня Ёлкина"},
        {"Enter after a click on the description", false, true, false, L"Аня"},
        {"Enter after a click on the scroll bar", false, true, true, L"Аня"},
        {"the start button", true, false, false, L"Аня Ёлкина"},
        {"the start button after a click on the description", true, true, false, L"Аня"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        IMDialogBase<IMEmptyView>* start = StartPanel();
        ASSERT_NE(start, nullptr);
        ASSERT_FALSE(Bar(start)->IsHidden());
        backend->Text(U"Аня");
        Settle();
        if (c.clickAway) {
            IMScroll* bar = Bar(start);
            const POINT target = c.onBar ? Centre(bar->GetSlider(), Origin(bar)) : POINT{300, 300};
            Click(target);
            EXPECT_NE(start->GetFocused(), EditBar(start)) << "the click took the focus";
        }
        backend->Text(U" Ёлкина");
        Settle();
        EXPECT_EQ(EditBar(start)->GetText(), c.name);
        if (c.button) {
            Click(Centre(Find<IMButtonBase<IMStateView>>(start).at(0)));
        } else {
            HeldEnter();
        }
        EXPECT_EQ(app->GetStudentName(), c.name);
        EXPECT_TRUE(app->IsInstructionPlaying());
        EXPECT_EQ(PraisePanels().size(), 1u) << "one instruction";
        EXPECT_EQ(StartPanel(), nullptr) << "the start screen closed";
        EXPECT_EQ(WindowPanels(0).size(), 1u);
        EXPECT_EQ(app->GetStagePanel(), nullptr) << "the pictures wait for the instruction";
        Key(VK_ESCAPE);
        EXPECT_EQ(app->GetNextStage(), L"Dialog2") << "the fir tree opened once";
    }
}

TEST_F(EarlyKeysTest, EnterQueuedWhileTheProgramOpensStartsOnceWithTheName)
{
    EXPECT_EQ(StartPanel(), nullptr) << "the start screen closed";
    EXPECT_EQ(app->GetStudentName(), L"Аня");
    EXPECT_TRUE(app->IsInstructionPlaying());
    EXPECT_EQ(PraisePanels().size(), 1u) << "one instruction";
}

TEST_F(StartScreenTest, AnEmptyNameStartsAllTheSameWithoutStatistics)
{
    Key(VK_RETURN);
    EXPECT_TRUE(app->IsInstructionPlaying());
    EXPECT_EQ(app->GetStudentName(), L"");
    EXPECT_EQ(app->GetWorkbook(), nullptr);
}

TEST_F(StartScreenTest, AfterAPressOnTheExitMenuEnterWaitsForAPressOnTheStartScreen)
{
    IMDialogBase<IMEmptyView>* start = StartPanel();
    backend->Text(U"Оля");
    Settle();
    Key(VK_F12);
    ASSERT_NE(app->GetMenuPanel(), nullptr);
    Click(POINT{396, 243});  // the menu's Retry: on the start screen it only closes the menu
    EXPECT_EQ(app->GetMenuPanel(), nullptr);
    EXPECT_EQ(StartPanel(), start);
    Key(VK_RETURN);
    EXPECT_FALSE(app->IsInstructionPlaying()) << "the start panel lost the window's focus to the menu";
    backend->Text(U"!");
    Settle();
    EXPECT_EQ(EditBar(start)->GetText(), L"Оля");

    Click(POINT{400, 100});
    backend->Text(U"?");
    Settle();
    EXPECT_EQ(EditBar(start)->GetText(), L"Оля") << "typing waits for a press on the edit bar";
    Click(Centre(EditBar(start)));
    backend->Text(U"на");
    Settle();
    EXPECT_EQ(EditBar(start)->GetText(), L"Оляна");
    Key(VK_RETURN);
    EXPECT_TRUE(app->IsInstructionPlaying());
    EXPECT_EQ(app->GetStudentName(), L"Оляна");
}

TEST_F(StartScreenTest, TheExitButtonEndsTheProgramThroughTheWindowsCloseSignal)
{
    int closes = 0;
    app->GetWindow()->ConnectClose([&closes](const IMEvent&) {
        ++closes;
        return 0L;
    });
    backend->MouseMove(765, 32);
    backend->ButtonDown(platform::MouseButton::Left, 765, 32);
    backend->ButtonUp(platform::MouseButton::Left, 765, 32);
    EXPECT_TRUE(Settle()) << "the main loop ends";
    EXPECT_EQ(closes, 1);
    EXPECT_FALSE(app->IsInstructionPlaying());
}
