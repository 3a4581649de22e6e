// The whole program, headless: the pupil's statistics workbook written at the window's own close, Save As, Print,
// and the workbook and printing libraries loaded only when they are needed.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <regex>
#include <sstream>

#include "ProgramFixture.h"
#include "framework/controls/IMButtonBase.h"
#include "framework/dialogs/IMSaveAsDialog.h"
#include "platform/core/DebugLog.h"
#include "platform/text/Utf8.h"
#include "support/ScopedState.h"
#include "workbook/WorkbookSupport.h"

namespace fs = std::filesystem;

namespace {

const std::string kFileName = "04829 Игра «Кримбель».xls";
const std::string kStartCaption = "Время начала работы с упражнением";
const std::string kCallsCaption = "Количество дополнительных вызовов инструкций";
const std::string kTimeCaption = "Общее время работы с упражнением. с.";
using exercise_testing::kMenuClose;

using testing_support::ScopedEnv;

enum FinishButton { kPrint, kSaveAs, kRetry, kClose, kExit };

// The pupil types a name on the start screen and presses Enter; Esc skips the instruction.
class StatisticsTest : public exercise_testing::ProgramTest {
protected:
    std::u32string PupilName() const override { return pupil; }
    void SetUp() override
    {
        platform::DebugLog::Instance().Clear();
        ProgramTest::SetUp();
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

TEST_F(StatisticsTest, AnEmptyNameKeepsNoStatisticsAnywhere)
{
    // The current folder is where the file would go without the shared folder.
    struct CurrentFolder {
        fs::path before = fs::current_path();
        explicit CurrentFolder(const fs::path& to) { fs::current_path(to); }
        ~CurrentFolder() { fs::current_path(before); }
    } inData(Data());
    pupil.clear();
    TearDown();
    SetUp();
    EXPECT_EQ(app->GetWorkbook(), nullptr);
    RunThePictures();
    EXPECT_FALSE(ClickFinish(kPrint));
    EXPECT_FALSE(ClickFinish(kSaveAs));
    EXPECT_TRUE(Dialogs().empty()) << "neither command opens anything without a workbook";
    EXPECT_TRUE(ClickFinish(kClose));
    EXPECT_TRUE(wbtest::FilesIn(Data()).empty());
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

TEST_F(StatisticsTest, ASaveThatFailsAtTheCloseEndsTheProgramNormallyAndSaysWhatWasLost)
{
    // A folder where the file should be: no rename can replace it.
    fs::create_directory(StatisticsFile());
    EXPECT_TRUE(CloseThroughTheMenu());
    const std::wstring said = DebugText();
    EXPECT_NE(said.find(L"The statistics of \"Маша\" were not saved to \"" +
                        platform::FromUtf8(StatisticsFile().string()) + L"\""),
              std::wstring::npos)
        << platform::ToUtf8(said);
    EXPECT_NE(said.find(L"Is a directory"), std::wstring::npos);
    EXPECT_TRUE(fs::is_directory(StatisticsFile()));
    EXPECT_EQ(wbtest::FilesIn(Folder()), std::vector<std::string>{kFileName}) << "no temporary file stays";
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
