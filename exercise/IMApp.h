// The application template of the series: start-up, the exercise's identity, the stage map and the stage sequence.
#pragma once

#include <ctime>
#include <map>
#include <memory>
#include <string>

#include <boost/bind/bind.hpp>
#include <boost/function.hpp>
#include <boost/lexical_cast.hpp>

#include "exercise/RuntimeRandom.h"
#include "exercise/StartTime.h"
#include "framework/window/IMWindow.h"
#include "framework/workbook/IMWorkbookInterface.h"

class IMEditBar;
class IMSaveAsDialog;
template <class V>
class IMAnimationBase;
class IMTheoraView;

template <class T>
class IMApp {
public:
    using StageBuilder = boost::function<void(IMDialogBase<IMEmptyView>*)>;

    static IMApp<T>* s_instance;
    static int s_refCount;

    // Creates the application and the window on the first call; every call adds one reference.
    static IMApp<T>* Instance(std::wstring title);

    virtual ~IMApp() { s_instance = nullptr; }
    virtual long Restart();
    virtual void Init() {}
    virtual long ShowStartScreen();
    virtual long ShowFinishScreen();
    // Praise with an exit picture that closes the given panel.
    virtual long ShowFinalPraise(IMDialogBase<IMEmptyView>* closing);
    // Praise after a finished picture; its end closes the running stage.
    virtual long ShowPraise(int x, int y);
    // Fills a full-window panel with an instruction.
    virtual void ShowInstruction(IMDialogBase<IMEmptyView>* panel);
    // F12 opens the exit menu.
    virtual long OnKeyDown(const IMKeyboardEvent& e);

    // The first instruction; its close opens the first picture.
    long StartExercise();
    // What follows the instruction video: the hint sound, the keyboard with its blinking space bar, or both.
    long ShowKeyboardHint(IMDialogBase<IMEmptyView>* panel, bool withSound, bool withPictures);
    // F1 replays the instruction over whatever is on screen; the next key-down closes the replay.
    long OnKeyF1(const IMKeyboardEvent& e);

    long ShowMenu();
    long CloseMenu();
    // Ctrl+I opens the credits panel.
    long OnKeyCredits(const IMKeyboardEvent& e);

    void SetInfo(std::wstring number, std::wstring name, std::wstring description)
    {
        m_number = std::move(number);
        m_name = std::move(name);
        m_description = std::move(description);
    }
    void AddStage(std::wstring name, StageBuilder builder);
    void SelectStage(std::wstring name);
    long NextStage();
    void AddStatisticsRow(const std::wstring& caption, const std::wstring& value, const std::wstring& type);
    // The empty row that closes a run's rows.
    void AddStatisticsEmptyRow();

    // Enter on the start panel, whichever of its children holds the focus, runs the start sequence.
    long OnNameEditKey(const IMKeyboardEvent& e, IMDialogBase<IMEmptyView>* panel, IMEditBar* edit);
    // Enter on the finish panel opens the first picture again at once.
    long OnFinishScreenKey(const IMKeyboardEvent& e, IMDialogBase<IMEmptyView>* panel);

    // The statistics commands: the workbook of a start with a name, its automatic save, Save As and Print.
    long CreateStatistics(const std::wstring& name);
    long SetStudentName(std::wstring name);
    // Saves the workbook to its own file; a failure is told on the debug output and goes no further.
    long AutoSaveStatistics();
    // Throws std::runtime_error when the file cannot be written.
    long SaveStatisticsAs(std::wstring path);
    // The Save As panel's Save: closes the panel once the file is written, else leaves it open with the reason.
    // A name of another file that exists is saved to only when the panel has asked about it (replaceAsked).
    long SaveStatisticsFromDialog(IMSaveAsDialog* dialog, std::shared_ptr<std::wstring> replaceAsked);
    long PrintStatistics(HDC dc);
    long OnSaveAs();
    long OnPrint();

    IMWindow* GetWindow() const { return m_window; }
    IMDialogBase<IMEmptyView>* GetStagePanel() const { return m_stagePanel; }
    const std::wstring& GetNextStage() const { return m_nextStage; }
    const std::wstring& GetTitle() const { return m_title; }
    const std::wstring& GetNumber() const { return m_number; }
    const std::wstring& GetName() const { return m_name; }
    const std::wstring& GetDescription() const { return m_description; }
    const std::wstring& GetStudentName() const { return m_studentName; }
    IMWorkbookInterface* GetWorkbook() const { return m_workbook; }
    IMDialogBase<IMEmptyView>* GetMenuPanel() const { return m_menuPanel; }
    bool IsInstructionPlaying() const { return m_instructionPlaying; }
    std::int32_t GetExtraInstructionCalls() const { return m_extraInstructionCalls; }
    static bool IsCreditsOpen() { return s_creditsOpen; }

    // Tears the program down after the main loop: window, workbook, application.
    static void Release();

protected:
    IMApp() = default;

    IMDialogBase<IMEmptyView>* m_menuPanel = nullptr;
    IMWindow* m_window = nullptr;
    std::wstring m_nextStage;
    std::map<std::wstring, StageBuilder> m_stages;
    IMDialogBase<IMEmptyView>* m_stagePanel = nullptr;
    IMConnection m_anyKeyConnection;
    // Signals2 blocks a connection through a blocker object, which lives beside the connection it blocks.
    boost::signals2::shared_connection_block m_anyKeyBlock;
    IMWorkbookInterface* m_workbook = nullptr;
    bool m_closeSavesStatistics = false;  // the window's close is connected to the statistics save
    bool m_toldStatisticsFolder = false;  // the terminal knows that the statistics go to the current folder
    std::wstring m_title;
    bool m_instructionPlaying = false;
    std::int32_t m_extraInstructionCalls = 0;  // F1 replays since the run's first picture started
    std::int64_t m_stageStartTime = 0;
    std::int64_t m_runStartMicros = 0;  // the performance counter when the run's first picture started
    std::wstring m_description;
    std::wstring m_name;
    std::wstring m_number;
    std::wstring m_studentName;

private:
    // The praise's video control on the panel, its cloud at (x, y) with the video in its middle, sound started.
    IMAnimationBase<IMTheoraView>* OpenPraise(IMDialogBase<IMEmptyView>* panel, int x, int y,
                                              IMStaticPictureBase<IMTextureView>** cloudPicture);

    static bool s_creditsOpen;
};

template <class T>
IMApp<T>* IMApp<T>::s_instance = nullptr;
template <class T>
int IMApp<T>::s_refCount = 0;

template <class T>
IMApp<T>* IMApp<T>::Instance(std::wstring title)
{
    if (s_instance == nullptr) {
        s_instance = new T();
        const RECT position{CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT + 800, CW_USEDEFAULT + 600};
        s_instance->m_window = IMWindow::Create(nullptr, &position, title, false, nullptr);
        using namespace boost::placeholders;
        // Key handlers run in connection order: F1, F12, Ctrl+I.
        s_instance->m_window->ConnectKeyDown(boost::bind(&IMApp<T>::OnKeyF1, s_instance, _1));
        s_instance->m_window->ConnectKeyDown(boost::bind(&IMApp<T>::OnKeyDown, s_instance, _1));
        s_instance->m_window->ConnectKeyDown(boost::bind(&IMApp<T>::OnKeyCredits, s_instance, _1));
        s_instance->m_title = title;
        s_instance->Init();
        RuntimeSrand(static_cast<std::uint32_t>(std::time(nullptr)));
    }
    ++s_refCount;
    return s_instance;
}

template <class T>
void IMApp<T>::Release()
{
    if (--s_refCount != 0 || s_instance == nullptr) return;
    IMApp<T>* app = s_instance;
    delete app->m_window;
    app->m_window = nullptr;
    // Whatever was not saved by then is not saved now.
    delete app->m_workbook;
    app->m_workbook = nullptr;
    // The window took an open credits panel with it without its close signal: a new application starts closed.
    s_creditsOpen = false;
    delete app;
}

template <class T>
void IMApp<T>::AddStage(std::wstring name, StageBuilder builder)
{
    if (name.empty()) return;
    m_stages.emplace(name, std::move(builder));
    if (m_nextStage.empty()) SelectStage(name);
}

template <class T>
void IMApp<T>::SelectStage(std::wstring name)
{
    if (m_stages.count(name) != 0) m_nextStage = std::move(name);
}

template <class T>
long IMApp<T>::NextStage()
{
    using namespace boost::placeholders;
    ShowCursor(TRUE);
    if (!m_nextStage.empty()) {
        m_stageStartTime = static_cast<std::int64_t>(std::time(nullptr));
        AddStatisticsRow(L"Время начала работы с упражнением", FormatStartTime(static_cast<std::time_t>(m_stageStartTime)),
                         L"String");
        // A run starts with the first picture, also when the finish screen or Retry begins it again.
        if (m_nextStage == m_stages.begin()->first) {
            m_extraInstructionCalls = 0;
            m_runStartMicros = RunMicros();
        }
        const auto stage = m_stages.find(m_nextStage);
        if (stage == m_stages.end()) return 0;
        m_stagePanel = new IMDialogBase<IMEmptyView>(m_window, nullptr, 0);
        m_stagePanel->SetFocus(true);
        m_stagePanel->ConnectClose(boost::bind(&IMApp<T>::NextStage, this));
        auto following = std::next(stage);
        m_nextStage = following != m_stages.end() ? following->first : std::wstring();
        stage->second(m_stagePanel);
        return 0;
    }
    m_stagePanel = nullptr;
    AddStatisticsRow(L"Количество дополнительных вызовов инструкций",
                     boost::lexical_cast<std::wstring>(static_cast<long>(m_extraInstructionCalls)), L"Number");
    // On the monotonic counter: a clock set during the lesson must not make a run negative or hours long.
    AddStatisticsRow(L"Общее время работы с упражнением. с.",
                     boost::lexical_cast<std::wstring>((RunMicros() - m_runStartMicros) / 1000000), L"Number");
    AddStatisticsEmptyRow();
    ShowFinishScreen();
    return 0;
}

template <class T>
long IMApp<T>::Restart()
{
    if (m_menuPanel != nullptr) {
        m_menuPanel->Hide();
        m_menuPanel->Close();
        m_menuPanel = nullptr;
    }
    if (m_stagePanel == nullptr) return 1;
    // The abandoned stage must not advance the sequence: the close handler runs without the close signal.
    IMDialogBase<IMEmptyView>* panel = m_stagePanel;
    panel->OnClose(IMEvent(panel, WM_CLOSE));
    m_nextStage = m_stages.empty() ? std::wstring() : m_stages.begin()->first;
    m_stagePanel = nullptr;
    ShowStartScreen();
    return 0;
}
