// The whole program, headless: the pupil's statistics workbook written at the window's own close, Save As, Print,
// and the workbook and printing libraries loaded only when they are needed.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <algorithm>
#include <functional>
#include <future>
#include <memory>
#include <stdexcept>
#include <optional>
#include <regex>
#include <sstream>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#include <vector>

#include "ProgramFixture.h"
#include "framework/controls/IMButtonBase.h"
#include "framework/dialogs/IMSaveAsDialog.h"
#include "framework/edit/IMEditBar.h"
#include "framework/workbook/IMWorkbookInterface.h"
#include "platform/core/DebugLog.h"
#include "platform/text/Utf8.h"
#include "support/CapturedStderr.h"
#include "support/ScopedState.h"
#include "workbook/SchoolYear.h"
#include "workbook/WorkbookSupport.h"

namespace fs = std::filesystem;

namespace {

const std::string kFileName = "04829 Игра «Кримбель».xls";
const std::string kStartCaption = "Время начала работы с упражнением";
const std::string kCallsCaption = "Количество дополнительных вызовов инструкций";
const std::string kTimeCaption = "Общее время работы с упражнением. с.";
using exercise_testing::kMenuClose;

using testing_support::CapturedStderr;
using testing_support::CurrentFolder;
using testing_support::ScopedEnv;

enum FinishButton { kPrint, kSaveAs, kRetry, kClose, kExit };

// Hands everything to the real workbook but refuses the empty row, as a document that can no longer grow would.
class RefusingEmptyRow final : public IMWorkbookInterface {
public:
    explicit RefusingEmptyRow(IMWorkbookInterface* real) : m_real(real) {}
    void AddRow(std::wstring caption, std::wstring value, std::wstring type) override
    {
        m_real->AddRow(std::move(caption), std::move(value), std::move(type));
    }
    void AddEmptyRow() override { throw std::runtime_error("the document cannot grow"); }
    void Save(std::wstring path) override { m_real->Save(std::move(path)); }
    void Print(HDC dc, std::map<std::wstring, std::wstring> header) override { m_real->Print(dc, std::move(header)); }
    std::wstring FileName() const override { return m_real->FileName(); }
    bool ReplacesAnotherFile(const std::wstring& path) const override { return m_real->ReplacesAnotherFile(path); }

private:
    std::unique_ptr<IMWorkbookInterface> m_real;
};

// The application's workbook, reached as a derived class may reach it.
struct WorkbookSlot : App {
    static IMWorkbookInterface*& Of(App& app) { return app.*(&WorkbookSlot::m_workbook); }
};

// The pupil types a name on the start screen and presses Enter; Esc skips the instruction.
class StatisticsTest : public exercise_testing::ProgramTest {
protected:
    std::u32string PupilName() const override { return pupil; }
    void SetUp() override
    {
        platform::DebugLog::Instance().Clear();
        ProgramTest::SetUp();
    }
    void BeforeStartScreen() override
    {
        if (folderInTheWay) folderInTheWay(Folder());
        if (schoolYearPupils > 0) {
            fs::create_directories(Folder());
            const std::string year = wbtest::SchoolYear(
                Data(), schoolYearPupils, [](const std::wstring& path, const std::wstring& name) {
                    return OpenWorkbook(path, name);
                });
            wbtest::WriteFile(StatisticsFile(), year);
        }
    }

    fs::path Data() const { return dataHome->Path(); }
    fs::path Folder() const { return Data() / "ZUNT"; }
    fs::path StatisticsFile() const { return Folder() / kFileName; }

    // A click in one go; true when the main loop ended.
    bool Click(POINT p)
    {
        backend->AdvanceMillis(1000);
        backend->MouseMove(p.x, p.y);
        backend->ButtonDown(platform::MouseButton::Left, p.x, p.y);
        backend->ButtonUp(platform::MouseButton::Left, p.x, p.y);
        return Settle();
    }
    // F12, then the menu's Close; true when the main loop ended.
    bool CloseThroughTheMenu()
    {
        Key(VK_F12);
        return Click(kMenuClose);
    }
    // A control's centre in window coordinates.
    static POINT Centre(IMControl* control)
    {
        const RECT r = control->GetRect();
        POINT p{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
        for (IMDialogBase<IMEmptyView>* d = control->GetParent(); d != nullptr && d->GetParent() != nullptr;
             d = d->GetParent()) {
            p.x += d->GetRect().left;
            p.y += d->GetRect().top;
        }
        return p;
    }
    IMDialogBase<IMEmptyView>* FinishPanel() const { return PanelWithLabel(L"ЗАДАНИЕ ВЫПОЛНЕНО"); }
    // Clicks one of the finish screen's buttons; true when the main loop ended.
    bool ClickFinish(FinishButton button)
    {
        IMDialogBase<IMEmptyView>* finish = FinishPanel();
        if (finish == nullptr) {
            ADD_FAILURE() << "no finish screen";
            return false;
        }
        return Click(Centre(Find<IMButtonBase<IMStateView>>(finish).at(button)));
    }
    // The panels on the window that are neither a screen nor a praise: a command's dialog.
    std::vector<IMDialogBase<IMEmptyView>*> Dialogs() const
    {
        std::vector<IMDialogBase<IMEmptyView>*> found;
        for (IMDialogBase<IMEmptyView>* panel : WindowPanels(0)) {
            const RECT r = panel->GetRect();
            if (r.right - r.left < 800 && Find<IMAnimationBase<IMTheoraView>>(panel).empty()) found.push_back(panel);
        }
        return found;
    }
    // A dialog's buttons from left to right: the command's, then Close.
    static std::vector<IMButtonBase<IMStateView>*> Buttons(IMDialogBase<IMEmptyView>* dialog)
    {
        auto buttons = Find<IMButtonBase<IMStateView>>(dialog);
        std::sort(buttons.begin(), buttons.end(),
                  [](auto* a, auto* b) { return a->GetRect().left < b->GetRect().left; });
        return buttons;
    }
    // The finish screen's Save As opened and the name filled in; null when no panel opened.
    IMSaveAsDialog* OpenSaveAs(const fs::path& name)
    {
        EXPECT_FALSE(ClickFinish(kSaveAs));
        if (Dialogs().size() != 1u) return nullptr;
        auto* dialog = static_cast<IMSaveAsDialog*>(Dialogs()[0]);
        dialog->SetFileName(platform::FromUtf8(name.string()));
        return dialog;
    }
    static std::vector<wbtest::Sheet> Sheets(const fs::path& file)
    {
        return wbtest::ReadSheets(wbtest::ReadFile(file));
    }
    static const wbtest::Sheet* SheetOf(const std::vector<wbtest::Sheet>& sheets, const std::string& name)
    {
        for (const auto& sheet : sheets) {
            if (sheet.name == name) return &sheet;
        }
        return nullptr;
    }
    static void ExpectStartRow(const wbtest::Row& row)
    {
        ASSERT_EQ(row.size(), 2u);
        EXPECT_EQ(row[0], (wbtest::Cell{"String", kStartCaption}));
        EXPECT_EQ(row[1].first, "String");
        EXPECT_TRUE(std::regex_match(row[1].second, std::regex(R"(\d\d-[A-Z][a-z]+-\d{4} \d\d:\d\d)")))
            << row[1].second;
    }
    // Four start rows, the two closing rows with their numbers, and the empty row.
    static void ExpectWholeRun(const std::vector<wbtest::Row>& rows)
    {
        ASSERT_EQ(rows.size(), 7u);
        for (std::size_t i = 0; i < 4; ++i) ExpectStartRow(rows[i]);
        ASSERT_EQ(rows[4].size(), 2u);
        EXPECT_EQ(rows[4][0], (wbtest::Cell{"String", kCallsCaption}));
        EXPECT_EQ(rows[4][1], (wbtest::Cell{"Number", "0"}));
        ASSERT_EQ(rows[5].size(), 2u);
        EXPECT_EQ(rows[5][0], (wbtest::Cell{"String", kTimeCaption}));
        EXPECT_EQ(rows[5][1].first, "Number");
        EXPECT_TRUE(std::regex_match(rows[5][1].second, std::regex(R"(\d+)")));
        EXPECT_TRUE(rows[6].empty());
    }
    std::wstring DebugText() const { return platform::DebugLog::Instance().Text(); }

    bool PassesStartScreen() const override { return !startByButton; }
    // The name typed and the start button clicked in place of Enter, then Esc past the instruction.
    void StartByButton()
    {
        backend->Text(pupil);
        Settle();
        IMDialogBase<IMEmptyView>* start = PanelWithLabel(L"Описание:");
        ASSERT_NE(start, nullptr);
        Click(Centre(Find<IMButtonBase<IMStateView>>(start).at(0)));
        Key(VK_ESCAPE);
    }

    std::u32string pupil = U"Маша";
    std::function<void(const fs::path& folder)> folderInTheWay;  // puts something where the folder belongs
    int schoolYearPupils = 0;  // the statistics file holds a school year of that many pupils at the start
    bool startByButton = false;
};

}  // namespace

TEST_F(StatisticsTest, AStartWithANameWritesThePupilsWorksheetAtTheWindowsOwnClose)
{
    enum class Close { FinishClose, FinishExit, MenuDuringAPicture };
    struct Case {
        const char* name;
        bool button;  // the start button, else Enter
        Close close;
    };
    const Case cases[] = {
        {"Enter, the finish screen's Close", false, Close::FinishClose},
        {"Enter, the finish screen's exit button", false, Close::FinishExit},
        {"Enter, the exit menu's Close during the first picture", false, Close::MenuDuringAPicture},
        {"the start button, the exit menu's Close during the first picture", true, Close::MenuDuringAPicture},
    };
    pupil = U"Маша \"Ф\" Ёлкина";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        startByButton = c.button;
        TearDown();
        SetUp();
        if (c.button) StartByButton();
        EXPECT_TRUE(fs::is_directory(Folder())) << "the folder is made at the start";
        EXPECT_FALSE(fs::exists(StatisticsFile())) << "the file is written only at the close";
        if (c.close == Close::MenuDuringAPicture) {
            EXPECT_TRUE(CloseThroughTheMenu());
        } else {
            RunThePictures();
            EXPECT_FALSE(fs::exists(StatisticsFile()));
            EXPECT_TRUE(ClickFinish(c.close == Close::FinishClose ? kClose : kExit));
        }
        const auto sheets = Sheets(StatisticsFile());
        ASSERT_EQ(sheets.size(), 1u);
        EXPECT_EQ(sheets[0].name, "Маша 'Ф' Ёлкина");
        EXPECT_EQ(sheets[0].columnWidths, (std::vector<std::string>{"240", "96"}));
        if (c.close == Close::MenuDuringAPicture) {
            ASSERT_EQ(sheets[0].rows.size(), 1u);
            ExpectStartRow(sheets[0].rows[0]);
        } else {
            ExpectWholeRun(sheets[0].rows);
        }
        EXPECT_EQ(wbtest::FilesIn(Folder()), std::vector<std::string>{kFileName}) << "no temporary file stays";
    }
}

// Spaces around a name are not part of it, so spaces alone are no name.
TEST_F(StatisticsTest, AnEmptyNameKeepsNoStatisticsAnywhere)
{
    for (const std::u32string name : {U"", U"   "}) {
        SCOPED_TRACE(platform::ToUtf8(std::wstring(name.begin(), name.end())));
        pupil = name;
        TearDown();
        SetUp();
        const CurrentFolder inData(Data());
        EXPECT_EQ(app->GetWorkbook(), nullptr);
        RunThePictures();
        EXPECT_FALSE(ClickFinish(kPrint));
        EXPECT_FALSE(ClickFinish(kSaveAs));
        EXPECT_TRUE(Dialogs().empty()) << "neither command opens anything without a workbook";
        EXPECT_TRUE(ClickFinish(kClose));
        EXPECT_TRUE(wbtest::FilesIn(Data()).empty());
    }
}

// The name a pupil types with spaces around it is kept without them, and a name spelled in other capitals continues
// its sheet.
TEST_F(StatisticsTest, APupilsNameIsTakenWithoutTheSpacesAroundItAndContinuesALookAlikeSheet)
{
    pupil = U" маша ";
    TearDown();
    SetUp();
    EXPECT_EQ(app->GetStudentName(), L"маша");
    Key(VK_F12);
    EXPECT_FALSE(Click(exercise_testing::kMenuRetry));
    backend->Text(U"МАША");
    Key(VK_RETURN);
    Key(VK_ESCAPE);
    EXPECT_TRUE(CloseThroughTheMenu());
    const auto sheets = Sheets(StatisticsFile());
    ASSERT_EQ(sheets.size(), 1u);
    EXPECT_EQ(sheets[0].name, "маша");
    EXPECT_EQ(sheets[0].rows.size(), 2u);
}

TEST_F(StatisticsTest, WhatStandsWhereTheFolderBelongsIsLeftAndTheRowsGoToTheCurrentFolderAsTheTerminalIsTold)
{
    if (CapturedStderr::DebugOutputShown()) GTEST_SKIP() << "the debug output would hide a notice turned into it";
    struct Case {
        const char* name;
        std::function<void(const fs::path& folder)> inTheWay;
    };
    const Case cases[] = {
        {"a plain file", [](const fs::path& folder) { wbtest::WriteFile(folder, "not a folder"); }},
        {"a link that leads nowhere", [](const fs::path& folder) { fs::create_symlink("nowhere", folder); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        wbtest::TempDir classroom;
        const CurrentFolder inClassroom(classroom.Path());
        CapturedStderr terminal;
        folderInTheWay = c.inTheWay;
        TearDown();
        SetUp();
        RunThePictures();
        EXPECT_TRUE(ClickFinish(kClose));
        const auto sheets = Sheets(classroom / kFileName);
        ASSERT_EQ(sheets.size(), 1u);
        EXPECT_EQ(sheets[0].name, "Маша");
        ExpectWholeRun(sheets[0].rows);
        if (fs::is_symlink(Folder())) {
            EXPECT_EQ(fs::read_symlink(Folder()), "nowhere") << "the link is left as it is";
            EXPECT_FALSE(fs::exists(Data() / "nowhere"));
        } else {
            EXPECT_EQ(wbtest::ReadFile(Folder()), "not a folder") << "the file in the folder's place is left alone";
        }
        const std::string said = terminal.Text();
        const std::string told = "the statistics go to \"" + (classroom / kFileName).string() + "\"";
        EXPECT_NE(said.find(told), std::string::npos) << said;
        EXPECT_EQ(said.find(told), said.rfind(told)) << "once: " << said;
        EXPECT_NE(said.find(Folder().string()), std::string::npos) << "the folder that could not be used: " << said;
        EXPECT_EQ(DebugText().find(L"not saved"), std::wstring::npos) << platform::ToUtf8(DebugText());
    }
    folderInTheWay = nullptr;
}

// However many pupils start in one session, the terminal hears once where their statistics go.
TEST_F(StatisticsTest, TheCurrentFolderTakingTheStatisticsIsToldOnceHoweverManyPupilsStart)
{
    if (CapturedStderr::DebugOutputShown()) GTEST_SKIP() << "the debug output would hide a notice turned into it";
    wbtest::TempDir classroom;
    const CurrentFolder inClassroom(classroom.Path());
    CapturedStderr terminal;
    folderInTheWay = [](const fs::path& folder) { wbtest::WriteFile(folder, "not a folder"); };
    TearDown();
    SetUp();
    folderInTheWay = nullptr;
    for (const std::u32string name : {U"Петя", U"Вова"}) {
        Key(VK_F12);
        EXPECT_FALSE(Click(exercise_testing::kMenuRetry));
        backend->Text(name);
        Key(VK_RETURN);
        Key(VK_ESCAPE);
    }
    EXPECT_TRUE(CloseThroughTheMenu());
    EXPECT_EQ(Sheets(classroom / kFileName).size(), 3u);
    const std::string said = terminal.Text();
    const std::string told = "the statistics go to \"" + (classroom / kFileName).string() + "\"";
    EXPECT_NE(said.find(told), std::string::npos) << said;
    EXPECT_EQ(said.find(told), said.rfind(told)) << "once: " << said;
}

// The closing rows of a run: the F1 replays of all four pictures and the seconds from the first picture's start to
// the end of the last (praise included); the finish screen's Enter begins a run that counts anew.
TEST_F(StatisticsTest, TheClosingRowsCoverTheWholeRunAndARunFromTheFinishScreenCountsAnew)
{
    struct Run {
        std::vector<bool> replays;  // F1 pressed during each picture
        int lookMillis;             // what the pupil spends on each picture before drawing it
    };
    const Run runs[] = {{{false, true, true, false}, 20000}, {{false, false, false, false}, 5000}};
    struct Seconds {
        std::int64_t least, most;
    };
    std::vector<Seconds> expected;
    for (const Run& run : runs) {
        if (!expected.empty()) {
            Click(POINT{400, 420});
            Key(VK_RETURN);
            ASSERT_NE(app->GetStagePanel(), nullptr) << "Enter starts the pictures again";
        }
        const std::int64_t start = backend->NowMicros();
        std::int64_t lastBegun = 0;
        for (std::size_t s = 0; s < 4; ++s) {
            backend->AdvanceMillis(run.lookMillis);
            if (run.replays[s]) {
                Key(VK_F1);
                Key('A');
            }
            const exercise_testing::PictureRun& picture = exercise_testing::PictureRuns()[s];
            for (const std::vector<int>& press : picture.presses) Drag(picture.picture, press);
            lastBegun = backend->NowMicros();
            NextPicture();
        }
        // The run ends while the last praise closes.
        expected.push_back({(lastBegun - start) / 1000000, (backend->NowMicros() - start) / 1000000});
        ASSERT_NE(FinishPanel(), nullptr);
    }
    EXPECT_TRUE(ClickFinish(kClose));
    const auto sheets = Sheets(StatisticsFile());
    ASSERT_EQ(sheets.size(), 1u);
    const auto& rows = sheets[0].rows;
    ASSERT_EQ(rows.size(), 14u);
    const char* replays[] = {"2", "0"};
    for (std::size_t r = 0; r < 2; ++r) {
        SCOPED_TRACE(testing::Message() << "run " << r + 1);
        const std::size_t at = r * 7;
        for (std::size_t i = 0; i < 4; ++i) ExpectStartRow(rows[at + i]);
        EXPECT_EQ(rows[at + 4], (wbtest::Row{{"String", kCallsCaption}, {"Number", replays[r]}}));
        ASSERT_EQ(rows[at + 5].size(), 2u);
        EXPECT_EQ(rows[at + 5][0], (wbtest::Cell{"String", kTimeCaption}));
        EXPECT_EQ(rows[at + 5][1].first, "Number");
        const std::int64_t seconds = std::stoll(rows[at + 5][1].second);
        EXPECT_GE(seconds, expected[r].least);
        EXPECT_LE(seconds, expected[r].most);
        EXPECT_TRUE(rows[at + 6].empty());
    }
    EXPECT_GT(expected[0].least, 80) << "four pictures of twenty seconds and more";
}

TEST_F(StatisticsTest, ANamelessStartAfterANamedOneSavesTheEarlierWorkbookAndRecordsNothing)
{
    RunThePictures();
    EXPECT_FALSE(ClickFinish(kRetry));
    Key(VK_RETURN);  // the name left empty
    EXPECT_EQ(app->GetWorkbook(), nullptr) << "the earlier pupil's workbook is let go";
    auto sheets = Sheets(StatisticsFile());
    ASSERT_EQ(sheets.size(), 1u) << "and saved before it goes";
    ExpectWholeRun(sheets[0].rows);

    Key(VK_ESCAPE);
    RunThePictures();
    ASSERT_NE(FinishPanel(), nullptr);
    const auto buttons = Find<IMButtonBase<IMStateView>>(FinishPanel());
    EXPECT_FALSE(buttons.at(kPrint)->IsEnabled());
    EXPECT_FALSE(buttons.at(kSaveAs)->IsEnabled());
    EXPECT_FALSE(ClickFinish(kSaveAs));
    EXPECT_TRUE(Dialogs().empty());
    EXPECT_TRUE(ClickFinish(kClose));
    sheets = Sheets(StatisticsFile());
    ASSERT_EQ(sheets.size(), 1u);
    EXPECT_EQ(sheets[0].name, "Маша");
    ExpectWholeRun(sheets[0].rows);
}

TEST_F(StatisticsTest, AnEmptyRowThatCannotBeWrittenEndsTheRunAsUsualAndKeepsTheOtherRows)
{
    IMWorkbookInterface*& workbook = WorkbookSlot::Of(*app);
    workbook = new RefusingEmptyRow(workbook);
    RunThePictures();
    EXPECT_NE(FinishPanel(), nullptr) << "the finish screen follows the last picture";
    EXPECT_NE(DebugText().find(L"A statistics row was not recorded: the document cannot grow"), std::wstring::npos)
        << platform::ToUtf8(DebugText());
    EXPECT_TRUE(ClickFinish(kClose));
    const auto sheets = Sheets(StatisticsFile());
    ASSERT_EQ(sheets.size(), 1u);
    const auto& rows = sheets[0].rows;
    ASSERT_EQ(rows.size(), 6u) << "every row but the empty one";
    for (std::size_t i = 0; i < 4; ++i) ExpectStartRow(rows[i]);
    EXPECT_EQ(rows[4].at(0).second, kCallsCaption);
    EXPECT_EQ(rows[5].at(0).second, kTimeCaption);
}

TEST_F(StatisticsTest, ASystemCloseWritesNothing)
{
    for (const bool altF4 : {false, true}) {
        SCOPED_TRACE(altF4 ? "Alt+F4" : "WM_CLOSE");
        TearDown();
        SetUp();
        RunThePictures();
        ASSERT_NE(FinishPanel(), nullptr);
        if (altF4) {
            backend->KeyDown(VK_MENU);
            backend->KeyDown(VK_F4);
        } else {
            PostMessageW(IMWindow::s_hwnd, WM_CLOSE, 0, 0);
        }
        EXPECT_TRUE(Settle());
        EXPECT_FALSE(fs::exists(StatisticsFile()));
    }
}

TEST_F(StatisticsTest, SaveAsWritesAnotherFileAndTheCloseStillWritesTheStatisticsFile)
{
    RunThePictures();
    EXPECT_FALSE(ClickFinish(kSaveAs));
    ASSERT_EQ(Dialogs().size(), 1u);
    auto* dialog = static_cast<IMSaveAsDialog*>(Dialogs()[0]);
    EXPECT_EQ(dialog->GetFileName(), platform::FromUtf8(StatisticsFile().string())) << "the statistics file is proposed";
    // The panel has the focus: what the teacher types goes into the name.
    for (int i = 0; i < 4; ++i) Key(VK_BACK);
    backend->Text(U" копия.xls");
    Settle();
    const fs::path other = Folder() / "04829 Игра «Кримбель» копия.xls";
    EXPECT_EQ(dialog->GetFileName(), platform::FromUtf8(other.string()));
    EXPECT_FALSE(Click(Centre(Buttons(dialog)[0])));
    EXPECT_TRUE(Dialogs().empty()) << "a successful save closes the panel";
    ExpectWholeRun(Sheets(other).at(0).rows);
    EXPECT_FALSE(fs::exists(StatisticsFile()));

    EXPECT_TRUE(ClickFinish(kClose));
    ExpectWholeRun(Sheets(StatisticsFile()).at(0).rows);
}

// A teacher collecting every classroom computer's file on one stick: a file of the typed name is replaced only by a
// second Save on that name, while the statistics file itself is merged at the first.
TEST_F(StatisticsTest, SaveAsOntoAnotherExistingFileReplacesItOnlyAtASecondSaveOnTheSameName)
{
    if (CapturedStderr::DebugOutputShown()) GTEST_SKIP() << "the debug output would show on the terminal";
    const fs::path stick = Data() / "stick.xls";
    const fs::path other = Data() / "other.xls";
    wbtest::WriteFile(stick, "the first computer's pupils");
    wbtest::WriteFile(other, "another file");
    RunThePictures();
    EXPECT_FALSE(ClickFinish(kSaveAs));
    ASSERT_EQ(Dialogs().size(), 1u);
    auto* dialog = static_cast<IMSaveAsDialog*>(Dialogs()[0]);
    const auto save = [&](const fs::path& target) {
        dialog->SetFileName(platform::FromUtf8(target.string()));
        EXPECT_FALSE(Click(Centre(Buttons(dialog)[0])));
    };
    const CapturedStderr terminal;
    save(stick);
    ASSERT_EQ(Dialogs().size(), 1u) << "the first Save leaves the panel open";
    EXPECT_EQ(dialog->GetMessage(), L"Не сохранено: такой файл уже есть; нажмите ещё раз, чтобы заменить его");
    EXPECT_EQ(wbtest::ReadFile(stick), "the first computer's pupils");

    // A typed name that links to another file is that file: the first Save asks, and the link stays a link.
    const fs::path linkToOther = Data() / "link-to-other.xls";
    fs::create_symlink(other, linkToOther);
    save(linkToOther);
    ASSERT_EQ(Dialogs().size(), 1u);
    EXPECT_EQ(dialog->GetMessage(), L"Не сохранено: такой файл уже есть; нажмите ещё раз, чтобы заменить его");
    EXPECT_EQ(wbtest::ReadFile(other), "another file");
    EXPECT_TRUE(fs::is_symlink(linkToOther));

    // Another name starts again, and so does coming back to the first one.
    save(other);
    ASSERT_EQ(Dialogs().size(), 1u);
    EXPECT_EQ(wbtest::ReadFile(other), "another file");
    save(stick);
    ASSERT_EQ(Dialogs().size(), 1u) << "the name changed in between";
    EXPECT_EQ(wbtest::ReadFile(stick), "the first computer's pupils");
    EXPECT_EQ(terminal.Text(), "") << "asking is no failure";

    save(stick);
    EXPECT_TRUE(Dialogs().empty()) << "the second Save on the same name saves and closes";
    ExpectWholeRun(Sheets(stick).at(0).rows);
    EXPECT_EQ(wbtest::ReadFile(other), "another file");

    // The statistics file, once written, is merged at the first Save, under its own name or through a link.
    WorkbookSlot::Of(*app)->Save(L"");
    const fs::path link = Data() / "link.xls";
    fs::create_symlink(StatisticsFile(), link);
    for (const fs::path& target : {StatisticsFile(), link}) {
        SCOPED_TRACE(target.string());
        EXPECT_FALSE(ClickFinish(kSaveAs));
        ASSERT_EQ(Dialogs().size(), 1u);
        dialog = static_cast<IMSaveAsDialog*>(Dialogs()[0]);
        save(target);
        EXPECT_TRUE(Dialogs().empty());
        EXPECT_TRUE(fs::is_symlink(link));
        ExpectWholeRun(Sheets(StatisticsFile()).at(0).rows);
    }
}

// An unsure hand double-clicks Save: the presses, however quick, are one press, so the question is on the screen
// before any Save answers it.
TEST_F(StatisticsTest, PressesOnSaveCloserThanADoubleClickNeverReplaceAnotherFile)
{
    const fs::path stick = Data() / "stick.xls";
    wbtest::WriteFile(stick, "the first computer's pupils");
    struct Case {
        const char* name;
        std::vector<int> gaps;  // milliseconds from one press to the next
        int drift;              // pixels the later presses land away from the first
    };
    const Case cases[] = {
        {"80 ms", {80}, 0},
        {"150 ms", {150}, 0},
        {"250 ms", {250}, 0},
        {"400 ms", {400}, 0},
        {"450 ms", {450}, 0},
        {"500 ms", {500}, 0},
        {"three presses 400 ms apart", {400, 400}, 0},
        {"250 ms, too far apart for the system's double click", {250}, 6},
    };
    RunThePictures();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        IMSaveAsDialog* dialog = OpenSaveAs(stick);
        ASSERT_NE(dialog, nullptr);
        const POINT save = Centre(Buttons(dialog)[0]);
        EXPECT_FALSE(Click(save));
        for (const int gap : c.gaps) {
            backend->AdvanceMillis(gap);
            const POINT at{save.x + c.drift, save.y};
            backend->MouseMove(at.x, at.y);
            backend->ButtonDown(platform::MouseButton::Left, at.x, at.y);
            backend->ButtonUp(platform::MouseButton::Left, at.x, at.y);
            EXPECT_FALSE(Settle());
        }
        ASSERT_EQ(Dialogs().size(), 1u) << "the panel stays open";
        EXPECT_EQ(dialog->GetMessage(), L"Не сохранено: такой файл уже есть; нажмите ещё раз, чтобы заменить его");
        EXPECT_EQ(wbtest::ReadFile(stick), "the first computer's pupils");
        EXPECT_FALSE(Click(Centre(Buttons(dialog)[1])));
        ASSERT_TRUE(Dialogs().empty());
    }

    // A Save pressed after the question was there to be read replaces the file.
    IMSaveAsDialog* dialog = OpenSaveAs(stick);
    ASSERT_NE(dialog, nullptr);
    EXPECT_FALSE(Click(Centre(Buttons(dialog)[0])));
    ASSERT_EQ(Dialogs().size(), 1u);
    EXPECT_FALSE(Click(Centre(Buttons(dialog)[0])));
    EXPECT_TRUE(Dialogs().empty());
    ExpectWholeRun(Sheets(stick).at(0).rows);
}

// The question speaks of the name it was asked about: typing takes its red line away, and a name typed back to the
// same file is asked about again.
TEST_F(StatisticsTest, EditingTheNameTakesTheQuestionAwayAndTheSameNameTypedBackAsksAgain)
{
    const fs::path stick = Data() / "stick.xls";
    wbtest::WriteFile(stick, "the first computer's pupils");
    RunThePictures();
    IMSaveAsDialog* dialog = OpenSaveAs(stick);
    ASSERT_NE(dialog, nullptr);
    const POINT save = Centre(Buttons(dialog)[0]);
    // The room between the name and the buttons, in window coordinates, where the red line stands.
    const RECT panel = dialog->GetRect();
    const RECT bar = dialog->GetEditBar()->GetRect();
    const RECT room{panel.left + bar.left, panel.top + bar.bottom, panel.left + bar.right,
                    panel.top + dialog->GetOkButton()->GetRect().top};
    const auto redPixels = [&] {
        int red = 0;
        for (LONG y = room.top; y < room.bottom; ++y) {
            for (LONG x = room.left; x < room.right; ++x) {
                const std::uint32_t p = backend->PixelAt(x, y);
                if (((p >> 16) & 0xFF) > 150 && ((p >> 8) & 0xFF) < 80 && (p & 0xFF) < 80) ++red;
            }
        }
        return red;
    };
    EXPECT_EQ(redPixels(), 0);
    EXPECT_FALSE(Click(save));
    EXPECT_GT(redPixels(), 0) << "the question is shown";

    backend->Text(U"x");
    Settle();
    EXPECT_EQ(dialog->GetFileName(), platform::FromUtf8(stick.string() + "x"));
    EXPECT_EQ(dialog->GetMessage(), L"");
    EXPECT_EQ(redPixels(), 0) << "the question went with the name it was asked about";
    Key(VK_BACK);
    EXPECT_EQ(dialog->GetFileName(), platform::FromUtf8(stick.string()));
    EXPECT_EQ(redPixels(), 0);

    EXPECT_FALSE(Click(save));
    ASSERT_EQ(Dialogs().size(), 1u) << "the name typed back is asked about again";
    EXPECT_EQ(dialog->GetMessage(), L"Не сохранено: такой файл уже есть; нажмите ещё раз, чтобы заменить его");
    EXPECT_GT(redPixels(), 0);
    EXPECT_EQ(wbtest::ReadFile(stick), "the first computer's pupils");
    EXPECT_FALSE(Click(save));
    EXPECT_TRUE(Dialogs().empty());
    ExpectWholeRun(Sheets(stick).at(0).rows);
}

TEST_F(StatisticsTest, ASaveAsThatFailsKeepsThePanelOpenWithTheReasonAndWritesNothing)
{
    RunThePictures();
    EXPECT_FALSE(ClickFinish(kSaveAs));
    ASSERT_EQ(Dialogs().size(), 1u);
    auto* dialog = static_cast<IMSaveAsDialog*>(Dialogs()[0]);
    dialog->SetFileName(platform::FromUtf8((Data() / "нет такой папки" / "x.xls").string()));
    EXPECT_FALSE(Click(Centre(Buttons(dialog)[0]))) << "the program goes on";
    ASSERT_EQ(Dialogs().size(), 1u) << "the panel stays";
    EXPECT_EQ(dialog->GetMessage(), L"Не сохранено: нет такой папки");
    EXPECT_EQ(wbtest::FilesIn(Data()), std::vector<std::string>{"ZUNT"});
    EXPECT_TRUE(wbtest::FilesIn(Folder()).empty()) << "no other file is written instead";

    // The name mended, Save writes and closes.
    const fs::path good = Data() / "x.xls";
    dialog->SetFileName(platform::FromUtf8(good.string()));
    EXPECT_FALSE(Click(Centre(Buttons(dialog)[0])));
    EXPECT_TRUE(Dialogs().empty());
    ExpectWholeRun(Sheets(good).at(0).rows);
}

TEST_F(StatisticsTest, SaveAsRefusesTargetsItMayNotReplaceWithTheReasonInRussian)
{
    const fs::path readOnly = Data() / "read-only.xls";
    wbtest::WriteFile(readOnly, "kept");
    fs::permissions(readOnly, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    // A regression must never cost the machine its /dev/null: root, who could replace it, gets a node of its own.
    wbtest::TempDir devices;
    const std::string device = ::geteuid() == 0 ? (devices / "null").string() : "/dev/null";
    if (::geteuid() == 0) {
        ASSERT_EQ(::mknod(device.c_str(), S_IFCHR | 0666, ::makedev(1, 3)), 0);
    }
    struct Case {
        std::string target;
        const wchar_t* message;
    };
    const Case cases[] = {
        {".", L"Не сохранено: это имя занято папкой"},
        {Folder().string() + "/", L"Не сохранено: это имя занято папкой"},
        {"/proc/version", L"Не сохранено: нет доступа"},
        {readOnly.string(), L"Не сохранено: нет доступа"},
        {device, L"Не сохранено: это устройство, а не файл"},
        // Erased, the name would otherwise mean the statistics file itself.
        {"", L"Не сохранено: не указано имя файла"},
        {"   ", L"Не сохранено: не указано имя файла"},
    };
    // Where a blank name would land if it were taken for a file.
    const CurrentFolder here(Data());
    RunThePictures();
    EXPECT_FALSE(ClickFinish(kSaveAs));
    ASSERT_EQ(Dialogs().size(), 1u);
    auto* dialog = static_cast<IMSaveAsDialog*>(Dialogs()[0]);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        dialog->SetFileName(platform::FromUtf8(c.target));
        std::string said;
        {
            const CapturedStderr terminal;
            EXPECT_FALSE(Click(Centre(Buttons(dialog)[0])));
            said = terminal.Text();
        }
        ASSERT_EQ(Dialogs().size(), 1u) << "the panel stays";
        EXPECT_EQ(dialog->GetMessage(), c.message);
        // The terminal gets the refusal too, in one line.
        if (!CapturedStderr::DebugOutputShown()) {
            if (c.target.find_first_not_of(' ') == std::string::npos) {
                EXPECT_EQ(said, "Save As: no file name was given\n");
            } else {
                EXPECT_EQ(said.rfind("Save As: ", 0), 0u) << said;
                EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
            }
        }
        EXPECT_EQ(wbtest::FilesIn(Data()), (std::vector<std::string>{"ZUNT", "read-only.xls"}));
        EXPECT_TRUE(wbtest::FilesIn(Folder()).empty());
    }
    EXPECT_EQ(wbtest::ReadFile(readOnly), "kept");
    EXPECT_EQ(fs::status(device).type(), fs::file_type::character);
}

// The other copy is a second workbook on the same file in this process, as the program's own module makes it.
TEST_F(StatisticsTest, AnotherCopyOnTheSameFileKeepsItsRowsWhicheverClosesFirst)
{
    struct Case {
        const char* name;
        std::wstring otherPupil;
        bool otherClosesFirst;
    };
    const Case cases[] = {
        {"the other copy closes first", L"Боря", true},
        {"this copy closes first", L"Боря", false},
        {"both copies for one pupil", L"Маша", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        {
            std::unique_ptr<IMWorkbookInterface> other =
                OpenWorkbook(platform::FromUtf8(StatisticsFile().string()), c.otherPupil);
            other->AddRow(L"other", L"1", L"Number");
            if (c.otherClosesFirst) other->Save(L"");
            RunThePictures();
            EXPECT_TRUE(ClickFinish(kClose));
            if (!c.otherClosesFirst) other->Save(L"");
        }
        const auto sheets = Sheets(StatisticsFile());
        ASSERT_NE(SheetOf(sheets, "Маша"), nullptr);
        std::vector<wbtest::Row> run;
        std::vector<wbtest::Row> others;
        for (const auto& sheet : sheets) {
            for (const auto& row : sheet.rows) {
                const bool fromOther = !row.empty() && row[0].second == "other";
                EXPECT_EQ(sheet.name, fromOther ? platform::ToUtf8(c.otherPupil) : "Маша");
                (fromOther ? others : run).push_back(row);
            }
        }
        EXPECT_EQ(sheets.size(), c.otherPupil == L"Маша" ? 1u : 2u);
        ExpectWholeRun(run);
        EXPECT_EQ(others.size(), 1u);
        EXPECT_EQ(wbtest::FilesIn(Folder()), std::vector<std::string>{kFileName}) << "no lock or temporary file stays";
    }
}

TEST_F(StatisticsTest, ANewStartWithANameSavesTheWorkbookItReplaces)
{
    RunThePictures();
    // Retry, and a new pupil starts: Masha's rows have been saved by nobody yet.
    EXPECT_FALSE(ClickFinish(kRetry));
    backend->Text(U"Петя");
    Key(VK_RETURN);
    auto sheets = Sheets(StatisticsFile());
    ASSERT_EQ(sheets.size(), 1u);
    EXPECT_EQ(sheets[0].name, "Маша");
    ExpectWholeRun(sheets[0].rows);

    Key(VK_ESCAPE);
    EXPECT_TRUE(CloseThroughTheMenu());
    sheets = Sheets(StatisticsFile());
    ASSERT_EQ(sheets.size(), 2u);
    ASSERT_NE(SheetOf(sheets, "Маша"), nullptr);
    ExpectWholeRun(SheetOf(sheets, "Маша")->rows);
    ASSERT_NE(SheetOf(sheets, "Петя"), nullptr);
    ASSERT_EQ(SheetOf(sheets, "Петя")->rows.size(), 1u);
    ExpectStartRow(SheetOf(sheets, "Петя")->rows[0]);
}

TEST_F(StatisticsTest, ACloseSaveThatCannotBeDoneSendsTheRowsBesideAndTellsTheTerminalWhere)
{
    if (CapturedStderr::DebugOutputShown()) GTEST_SKIP() << "the debug output would hide a notice turned into it";
    // A folder where the file should be: no rename can replace it.
    fs::create_directory(StatisticsFile());
    CapturedStderr terminal;
    EXPECT_TRUE(CloseThroughTheMenu()) << "the program ends normally";
    const std::string said = terminal.Text();
    const fs::path beside = Folder() / "04829 Игра «Кримбель» (2).xls";
    EXPECT_NE(said.find("\"" + StatisticsFile().string() + "\" could not be saved"), std::string::npos) << said;
    EXPECT_NE(said.find("Is a directory"), std::string::npos) << said;
    EXPECT_NE(said.find("this run's rows were saved to \"" + beside.string() + "\""), std::string::npos) << said;
    EXPECT_TRUE(fs::is_directory(StatisticsFile()));
    const auto sheets = Sheets(beside);
    ASSERT_EQ(sheets.size(), 1u);
    EXPECT_EQ(sheets[0].name, "Маша");
    ASSERT_EQ(sheets[0].rows.size(), 1u);
    ExpectStartRow(sheets[0].rows[0]);
    EXPECT_EQ(wbtest::FilesIn(Folder()), (std::vector<std::string>{beside.filename().string(), kFileName}))
        << "no temporary file stays";
}

// The statistics folder, and the current folder with it, on a disk that became read-only during the run: no file
// anywhere can take the rows, and the terminal says so even without the debug output.
TEST_F(StatisticsTest, ACloseSaveThatNoFileCanTakeIsToldOnTheTerminal)
{
    if (CapturedStderr::DebugOutputShown()) GTEST_SKIP() << "the debug output would hide a notice turned into it";
    if (::geteuid() != 0) GTEST_SKIP() << "a read-only mount takes root";
    const std::string folder = Folder().string();
    ASSERT_EQ(wbtest::Run({"/bin/mount", "--bind", folder, folder}), 0);
    struct Unmount {
        std::string at;
        ~Unmount() { wbtest::Run({"/bin/umount", at}); }
    } unmount{folder};
    ASSERT_EQ(wbtest::Run({"/bin/mount", "-o", "remount,bind,ro", folder}), 0);
    const CurrentFolder inTheFolder(Folder());
    CapturedStderr terminal;
    EXPECT_TRUE(CloseThroughTheMenu()) << "the program ends normally";
    const std::string said = terminal.Text();
    EXPECT_NE(said.find("The statistics of \"Маша\" were not saved to \"" + StatisticsFile().string() + "\""),
              std::string::npos)
        << said;
    EXPECT_NE(said.find("Read-only file system"), std::string::npos) << said;
    EXPECT_TRUE(wbtest::FilesIn(Folder()).empty());
}

// Counts the saves that reach the real workbook.
class CountingSaves final : public IMWorkbookInterface {
public:
    CountingSaves(IMWorkbookInterface* real, int& saves) : m_real(real), m_saves(saves) {}
    void AddRow(std::wstring caption, std::wstring value, std::wstring type) override
    {
        m_real->AddRow(std::move(caption), std::move(value), std::move(type));
    }
    void AddEmptyRow() override { m_real->AddEmptyRow(); }
    void Save(std::wstring path) override
    {
        ++m_saves;
        m_real->Save(std::move(path));
    }
    void Print(HDC dc, std::map<std::wstring, std::wstring> header) override { m_real->Print(dc, std::move(header)); }
    std::wstring FileName() const override { return m_real->FileName(); }
    bool ReplacesAnotherFile(const std::wstring& path) const override { return m_real->ReplacesAnotherFile(path); }

private:
    std::unique_ptr<IMWorkbookInterface> m_real;
    int& m_saves;
};

TEST_F(StatisticsTest, ASessionOfFiveNamedStartsSavesOnceAtTheClose)
{
    const std::u32string others[] = {U"Петя", U"Вова", U"Катя", U"Оля"};
    for (const std::u32string& name : others) {
        Key(VK_F12);
        EXPECT_FALSE(Click(exercise_testing::kMenuRetry));
        backend->Text(name);
        Key(VK_RETURN);
        Key(VK_ESCAPE);
    }
    int saves = 0;
    IMWorkbookInterface*& workbook = WorkbookSlot::Of(*app);
    ASSERT_NE(workbook, nullptr);
    workbook = new CountingSaves(workbook, saves);
    EXPECT_TRUE(CloseThroughTheMenu());
    EXPECT_EQ(saves, 1);
    const auto sheets = Sheets(StatisticsFile());
    ASSERT_EQ(sheets.size(), 5u);
    for (const char* name : {"Маша", "Петя", "Вова", "Катя", "Оля"}) {
        ASSERT_NE(SheetOf(sheets, name), nullptr) << name;
        ASSERT_EQ(SheetOf(sheets, name)->rows.size(), 1u) << name;
    }
}

// The other copy is a second workbook on the same file in this process, closing at the same moment on a thread.
TEST_F(StatisticsTest, TwoCopiesClosingTogetherOnASchoolYearsFileKeepBothRuns)
{
    schoolYearPupils = 300;
    TearDown();
    SetUp();
    schoolYearPupils = 0;
    std::unique_ptr<IMWorkbookInterface> other = OpenWorkbook(platform::FromUtf8(StatisticsFile().string()), L"Боря");
    wbtest::AddRun(*other);
    RunThePictures();
    auto othersClose = std::async(std::launch::async, [&] { other->Save(L""); });
    EXPECT_TRUE(ClickFinish(kClose));
    EXPECT_NO_THROW(othersClose.get());

    const auto sheets = Sheets(StatisticsFile());
    EXPECT_EQ(sheets.size(), 302u);
    ASSERT_NE(SheetOf(sheets, "Маша"), nullptr);
    ExpectWholeRun(SheetOf(sheets, "Маша")->rows);
    ASSERT_NE(SheetOf(sheets, "Боря"), nullptr);
    EXPECT_EQ(SheetOf(sheets, "Боря")->rows.size(), 7u);
    ASSERT_NE(SheetOf(sheets, "Ученик 299"), nullptr);
    EXPECT_EQ(SheetOf(sheets, "Ученик 299")->rows.size(), 70u);
    EXPECT_EQ(wbtest::FilesIn(Folder()), std::vector<std::string>{kFileName}) << "no run went beside the file";
}

TEST_F(StatisticsTest, PrintPrintsTheHeaderAndTheRowsOnTheChosenPrinter)
{
    wbtest::PrivateCupsd cupsd;
    ASSERT_TRUE(cupsd.Started()) << cupsd.Failure();
    RunThePictures();
    EXPECT_FALSE(ClickFinish(kPrint));
    ASSERT_EQ(Dialogs().size(), 1u);
    EXPECT_FALSE(Click(Centre(Buttons(Dialogs()[0])[0])));
    EXPECT_TRUE(Dialogs().empty()) << "Print closes the panel";
    ASSERT_GT(cupsd.WaitForCompletedJob("Print1: Printing", 0), 0);
    const wbtest::PdfText pdf = wbtest::ReadPdf(wbtest::ReadFile(cupsd.OutputFile()));
    const auto line = [&](const std::string& first) {
        const wbtest::PdfWord* word = pdf.Find(first);
        return word != nullptr ? pdf.LineAt(word->page, word->yMin) : std::string();
    };
    EXPECT_EQ(line("Название"), "Название Игра «Кримбель»");
    EXPECT_EQ(line("Номер"), "Номер ЦОР 04829");
    EXPECT_EQ(line("Ученик"), "Ученик Маша");
    std::vector<std::string> starts;
    for (const auto& word : pdf.words) {
        if (word.text == "Время") starts.push_back(pdf.LineAt(word.page, word.yMin));
    }
    ASSERT_EQ(starts.size(), 4u);
    for (const auto& row : starts) {
        EXPECT_TRUE(std::regex_match(row, std::regex(kStartCaption + R"( \d\d-[A-Z][a-z]+-\d{4} \d\d:\d\d)"))) << row;
    }
    EXPECT_EQ(line("Количество"), kCallsCaption + " 0");
    EXPECT_TRUE(std::regex_match(line("Общее"), std::regex(kTimeCaption + R"( \d+)"))) << line("Общее");
}

// The panel comes from the printing module as the program loads it; the server stops while it is open.
TEST_F(StatisticsTest, APrintoutThatCannotBeMadeKeepsThePanelOpenWithTheReasonAndTellsTheTerminal)
{
    if (CapturedStderr::DebugOutputShown()) GTEST_SKIP() << "the debug output would hide a notice turned into it";
    wbtest::PrivateCupsd cupsd;
    ASSERT_TRUE(cupsd.Started()) << cupsd.Failure();
    RunThePictures();
    EXPECT_FALSE(ClickFinish(kPrint));
    ASSERT_EQ(Dialogs().size(), 1u);
    cupsd.Stop();
    const CapturedStderr terminal;
    EXPECT_FALSE(Click(Centre(Buttons(Dialogs()[0])[0])));
    ASSERT_EQ(Dialogs().size(), 1u) << "the panel stays";
    std::vector<std::wstring> texts;
    for (auto* label : Find<IMStaticPictureBase<IMTextView>>(Dialogs()[0])) texts.push_back(label->GetText());
    EXPECT_NE(std::find(texts.begin(), texts.end(), L"Не напечатано: служба печати не отвечает"), texts.end());
    EXPECT_EQ(terminal.Text(), "Printing to \"" + std::string(wbtest::PrivateCupsd::kQueue) +
                                   "\" failed: no print server answers\n");
}

// Each run starts a fresh probe process, so the libraries it reports are those this run loaded.
TEST_F(StatisticsTest, TheXmlAndPrintingLibrariesLoadOnlyWhenARunNeedsThem)
{
    struct Case {
        const char* mode;
        const char* expected;
    };
    const Case cases[] = {
        {"nameless", "started xml=0 cups=0\nfinish xml=0 cups=0\nprint xml=0 cups=0\nclosed xml=0 cups=0\n"},
        {"named", "started xml=0 cups=0\nfinish xml=1 cups=0\nprint xml=1 cups=1\nclosed xml=1 cups=1\n"},
    };
    wbtest::TempDir noServer;
    const ScopedEnv cups("CUPS_SERVER", (noServer / "no-server.sock").string());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        std::string output;
        EXPECT_EQ(wbtest::Run({LIBRARIES_PROBE_PATH, c.mode}, {{"SDL_AUDIODRIVER", "dummy"}}, &output), 0) << output;
        std::string reports;
        std::istringstream lines(output);
        for (std::string l; std::getline(lines, l);) {
            if (l.find(" xml=") != std::string::npos) reports += l + "\n";
        }
        EXPECT_EQ(reports, c.expected) << output;
    }
}
