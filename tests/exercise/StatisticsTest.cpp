// The whole program, headless: the pupil's statistics workbook written at the window's own close, Save As, Print,
// and the workbook and printing libraries loaded only when they are needed.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <regex>
#include <sstream>

#include "ProgramFixture.h"
#include "framework/dialogs/IMSaveAsDialog.h"
#include "platform/core/DebugLog.h"
#include "platform/text/Utf8.h"
#include "workbook/WorkbookSupport.h"

namespace fs = std::filesystem;

namespace {

const std::string kFileName = "04829 Игра «Кримбель».xls";
const std::string kStartCaption = "Время начала работы с упражнением";
const std::string kCallsCaption = "Количество дополнительных вызовов инструкций";
const std::string kTimeCaption = "Общее время работы с упражнением. с.";
// The exit menu's Close.
constexpr POINT kMenuClose{397, 303};

// Sets an environment variable for the test's life and puts the old value back.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::string& value) : m_name(name)
    {
        if (const char* old = std::getenv(name)) m_old = old;
        ::setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv()
    {
        if (m_old) {
            ::setenv(m_name, m_old->c_str(), 1);
        } else {
            ::unsetenv(m_name);
        }
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    const char* m_name;
    std::optional<std::string> m_old;
};

class StatisticsTest : public exercise_testing::ProgramTest {
protected:
    bool SkipsInstruction() const override { return false; }
    void SetUp() override
    {
        platform::DebugLog::Instance().Clear();
        ProgramTest::SetUp();
    }

    fs::path Folder() const { return data.Path() / "ZUNT"; }
    fs::path StatisticsFile() const { return Folder() / kFileName; }

    // What the start screen does with a name, then Esc skips the instruction to the first picture.
    void Start(const std::wstring& name)
    {
        app->CreateStatistics(name);
        app->SetStudentName(name);
        backend->KeyDown(VK_ESCAPE);
        Settle();
        backend->KeyUp(VK_ESCAPE);
        Settle();
        ASSERT_NE(app->GetStagePanel(), nullptr);
    }
    void Click(POINT p)
    {
        backend->AdvanceMillis(1000);
        backend->MouseMove(p.x, p.y);
        backend->ButtonDown(platform::MouseButton::Left, p.x, p.y);
        backend->ButtonUp(platform::MouseButton::Left, p.x, p.y);
    }
    // F12, then the menu's Close; true when the main loop ended.
    bool CloseThroughTheMenu()
    {
        backend->KeyDown(VK_F12);
        Settle();
        backend->KeyUp(VK_F12);
        Settle();
        Click(kMenuClose);
        return Settle();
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
    // The panels on the window that are neither the running stage nor a praise: the command's dialog.
    std::vector<IMDialogBase<IMEmptyView>*> Dialogs() const
    {
        std::vector<IMDialogBase<IMEmptyView>*> found;
        for (IMDialogBase<IMEmptyView>* panel : WindowPanels(0)) {
            if (panel != app->GetStagePanel() && Find<IMAnimationBase<IMTheoraView>>(panel).empty()) {
                found.push_back(panel);
            }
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
    static void ExpectWholeRun(const std::vector<wbtest::Row>& rows, std::size_t from)
    {
        ASSERT_EQ(rows.size(), from + 7);
        for (std::size_t i = from; i < from + 4; ++i) ExpectStartRow(rows[i]);
        ASSERT_EQ(rows[from + 4].size(), 2u);
        EXPECT_EQ(rows[from + 4][0], (wbtest::Cell{"String", kCallsCaption}));
        EXPECT_EQ(rows[from + 4][1], (wbtest::Cell{"Number", "0"}));
        ASSERT_EQ(rows[from + 5].size(), 2u);
        EXPECT_EQ(rows[from + 5][0], (wbtest::Cell{"String", kTimeCaption}));
        EXPECT_EQ(rows[from + 5][1].first, "Number");
        EXPECT_TRUE(std::regex_match(rows[from + 5][1].second, std::regex(R"(\d+)")));
        EXPECT_TRUE(rows[from + 6].empty());
    }
    std::wstring DebugText() const { return platform::DebugLog::Instance().Text(); }

    wbtest::TempDir data;
    ScopedEnv xdg{"XDG_DATA_HOME", data.Path().string()};
};

TEST_F(StatisticsTest, AStartWithANameWritesThePupilsWorksheetAtTheWindowsOwnClose)
{
    struct Case {
        const char* name;
        bool wholeRun;
    };
    for (const Case c : {Case{"the run's end", true}, Case{"the exit menu's Close", false}}) {
        SCOPED_TRACE(c.name);
        TearDown();
        fs::remove_all(Folder());
        SetUp();
        Start(L"Маша \"Ф\" Ёлкина");
        EXPECT_TRUE(fs::is_directory(Folder())) << "the folder is made at the start";
        EXPECT_FALSE(fs::exists(StatisticsFile())) << "the file is written only at the close";
        EXPECT_TRUE(c.wholeRun ? DrawToTheEnd() : CloseThroughTheMenu());
        const auto sheets = Sheets(StatisticsFile());
        ASSERT_EQ(sheets.size(), 1u);
        EXPECT_EQ(sheets[0].name, "Маша 'Ф' Ёлкина");
        EXPECT_EQ(sheets[0].columnWidths, (std::vector<std::string>{"240", "96"}));
        if (c.wholeRun) {
            ExpectWholeRun(sheets[0].rows, 0);
        } else {
            ASSERT_EQ(sheets[0].rows.size(), 1u);
            ExpectStartRow(sheets[0].rows[0]);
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
    } inData(data.Path());
    Start(L"");
    EXPECT_EQ(app->GetWorkbook(), nullptr);
    app->OnSaveAs();
    app->OnPrint();
    Settle();
    EXPECT_TRUE(Dialogs().empty()) << "neither command opens anything without a workbook";
    EXPECT_TRUE(DrawToTheEnd());
    EXPECT_TRUE(wbtest::FilesIn(data.Path()).empty());
}

TEST_F(StatisticsTest, ASystemCloseWritesNothing)
{
    for (const bool altF4 : {false, true}) {
        SCOPED_TRACE(altF4 ? "Alt+F4" : "WM_CLOSE");
        TearDown();
        SetUp();
        Start(L"Маша");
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
    Start(L"Маша");
    app->OnSaveAs();
    Settle();
    const auto dialogs = Dialogs();
    ASSERT_EQ(dialogs.size(), 1u);
    auto* dialog = static_cast<IMSaveAsDialog*>(dialogs[0]);
    EXPECT_EQ(dialog->GetFileName(), platform::FromUtf8(StatisticsFile().string())) << "the statistics file is proposed";
    const fs::path other = data / "копия «1».xls";
    dialog->SetFileName(platform::FromUtf8(other.string()));
    Click(Centre(Buttons(dialog)[0]));
    EXPECT_FALSE(Settle());
    EXPECT_TRUE(Dialogs().empty()) << "a successful save closes the panel";
    const auto copy = Sheets(other);
    ASSERT_EQ(copy.size(), 1u);
    ASSERT_EQ(copy[0].rows.size(), 1u);
    ExpectStartRow(copy[0].rows[0]);
    EXPECT_FALSE(fs::exists(StatisticsFile()));

    EXPECT_TRUE(DrawToTheEnd());
    ExpectWholeRun(Sheets(StatisticsFile()).at(0).rows, 0);
    EXPECT_EQ(Sheets(other).at(0).rows.size(), 1u) << "the copy keeps what it was saved with";
}

TEST_F(StatisticsTest, ASaveAsThatFailsKeepsThePanelOpenWithTheReasonAndWritesNothing)
{
    Start(L"Маша");
    app->OnSaveAs();
    Settle();
    ASSERT_EQ(Dialogs().size(), 1u);
    auto* dialog = static_cast<IMSaveAsDialog*>(Dialogs()[0]);
    dialog->SetFileName(platform::FromUtf8((data / "нет такой папки" / "x.xls").string()));
    Click(Centre(Buttons(dialog)[0]));
    EXPECT_FALSE(Settle()) << "the program goes on";
    ASSERT_EQ(Dialogs().size(), 1u) << "the panel stays";
    EXPECT_EQ(dialog->GetMessage(), L"Не сохранено: нет такой папки");
    EXPECT_EQ(wbtest::FilesIn(data.Path()), std::vector<std::string>{"ZUNT"});
    EXPECT_TRUE(wbtest::FilesIn(Folder()).empty()) << "no other file is written instead";

    // The name mended, Save writes and closes.
    const fs::path good = data / "x.xls";
    dialog->SetFileName(platform::FromUtf8(good.string()));
    Click(Centre(Buttons(dialog)[0]));
    EXPECT_FALSE(Settle());
    EXPECT_TRUE(Dialogs().empty());
    EXPECT_EQ(Sheets(good).at(0).rows.size(), 1u);
}

TEST_F(StatisticsTest, ANewStartWithANameSavesTheWorkbookItReplaces)
{
    Start(L"Маша");
    // Back to the start screen and a new pupil: Masha's row has been saved by nobody yet.
    app->CreateStatistics(L"Петя");
    app->SetStudentName(L"Петя");
    auto sheets = Sheets(StatisticsFile());
    ASSERT_EQ(sheets.size(), 1u);
    EXPECT_EQ(sheets[0].name, "Маша");
    EXPECT_EQ(sheets[0].rows.size(), 1u);

    EXPECT_TRUE(CloseThroughTheMenu());
    sheets = Sheets(StatisticsFile());
    ASSERT_EQ(sheets.size(), 2u);
    ASSERT_NE(SheetOf(sheets, "Маша"), nullptr);
    EXPECT_EQ(SheetOf(sheets, "Маша")->rows.size(), 1u);
    ASSERT_NE(SheetOf(sheets, "Петя"), nullptr);
    EXPECT_TRUE(SheetOf(sheets, "Петя")->rows.empty());
}

TEST_F(StatisticsTest, ASaveThatFailsAtTheCloseEndsTheProgramNormallyAndSaysWhatWasLost)
{
    Start(L"Маша");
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
    Start(L"Маша");
    // Two pictures given up: two start rows.
    app->GetStagePanel()->Close();
    Settle();
    app->OnPrint();
    Settle();
    ASSERT_EQ(Dialogs().size(), 1u);
    Click(Centre(Buttons(Dialogs()[0])[0]));
    EXPECT_FALSE(Settle());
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
    std::vector<std::string> rows;
    for (const auto& word : pdf.words) {
        if (word.text == "Время") rows.push_back(pdf.LineAt(word.page, word.yMin));
    }
    ASSERT_EQ(rows.size(), 2u);
    for (const auto& row : rows) {
        EXPECT_TRUE(std::regex_match(row, std::regex(kStartCaption + R"( \d\d-[A-Z][a-z]+-\d{4} \d\d:\d\d)"))) << row;
    }
}

// Each run starts a fresh probe process, so the libraries it reports are those this run loaded.
TEST_F(StatisticsTest, TheXmlAndPrintingLibrariesLoadOnlyWhenARunNeedsThem)
{
    struct Case {
        const char* mode;
        const char* expected;
    };
    const Case cases[] = {
        {"nameless", "started xml=0 cups=0\npicture xml=0 cups=0\nclosed xml=0 cups=0\nprint xml=0 cups=0\n"},
        {"named", "started xml=0 cups=0\npicture xml=1 cups=0\nclosed xml=1 cups=0\nprint xml=1 cups=1\n"},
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

}  // namespace
