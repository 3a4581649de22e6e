// The statistics of a run: the pupil's workbook, its rows, its automatic save, Save As and Print.
#pragma once

#include <exception>
#include <filesystem>
#include <map>
#include <memory>
#include <utility>

#include "exercise/IMApp.h"
#include "framework/dialogs/IMSaveAsDialog.h"
#include "framework/dialogs/PrinterDialogModule.h"
#include "framework/workbook/IMWorkbookInterface.h"
#include "framework/workbook/safety/SaveReason.h"
#include "platform/core/Notice.h"
#include "platform/text/NameFold.h"
#include "platform/text/Utf8.h"
#include "platform/win/Files.h"
#include "platform/win/Shell.h"

namespace statistics_detail {

inline std::wstring Reason(const std::exception& e) { return platform::FromUtf8(e.what()); }

// Rows are written from the stage panels' close signals: a failure must not leave them, or the sequence would stop
// half way. The row is lost and the terminal says so.
template <class Append>
void RecordRow(IMWorkbookInterface* workbook, Append append)
{
    if (workbook == nullptr) return;
    try {
        append(*workbook);
    } catch (const std::exception& e) {
        platform::Notice(L"A statistics row was not recorded: " + Reason(e) + L"\n");
    }
}

}  // namespace statistics_detail

template <class T>
void IMApp<T>::AddStatisticsRow(const std::wstring& caption, const std::wstring& value, const std::wstring& type)
{
    statistics_detail::RecordRow(m_workbook, [&](IMWorkbookInterface& book) { book.AddRow(caption, value, type); });
}

template <class T>
void IMApp<T>::AddStatisticsEmptyRow()
{
    statistics_detail::RecordRow(m_workbook, [](IMWorkbookInterface& book) { book.AddEmptyRow(); });
}

template <class T>
long IMApp<T>::CreateStatistics(const std::wstring& typed)
{
    // Spaces around the name are not part of it: "Аня " is Аня.
    const std::wstring name(platform::TrimSpaces(typed));
    // The workbook being replaced may hold rows of this session that no save has written yet; a new one is read
    // from the file, so it sees them. A start without a name keeps none: its rows belong to no pupil.
    if (m_workbook != nullptr) {
        AutoSaveStatistics();
        delete m_workbook;
        m_workbook = nullptr;
    }
    if (name.empty()) return 0;
    std::wstring dir;
    std::wstring ours;
    wchar_t folder[MAX_PATH] = {};
    if (SHGetSpecialFolderPathW(nullptr, folder, CSIDL_COMMON_APPDATA, FALSE)) {
        ours = std::wstring(folder) + L"/ZUNT";
        // Made first and looked at after, so a folder that another copy made meanwhile is the folder; only a
        // folder counts (a plain file or a dangling link there is left as it is).
        CreateDirectoryW(ours.c_str(), nullptr);
        WIN32_FIND_DATAW found{};
        const HANDLE find = FindFirstFileW(ours.c_str(), &found);
        if (find != INVALID_HANDLE_VALUE) {
            FindClose(find);
            if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) dir = ours + L"/";
        }
    }
    if (dir.empty()) {
        std::error_code error;
        const std::filesystem::path here = std::filesystem::current_path(error);
        if (!error) dir = platform::FromUtf8(here.string()) + L"/";
        if (!m_toldStatisticsFolder) {
            m_toldStatisticsFolder = true;
            const std::wstring where = ours.empty() ? L"No statistics folder can be had"
                                                    : L"The statistics folder \"" + ours + L"\" cannot be used";
            platform::Notice(where + L"; the statistics go to \"" + dir + m_title + L".xls\".\n");
        }
    }
    try {
        m_workbook = OpenWorkbook(dir + m_title + L".xls", name).release();
    } catch (const std::exception& e) {
        platform::Notice(L"No statistics are kept for \"" + name + L"\": " + statistics_detail::Reason(e) + L"\n");
        return 0;
    }
    // One save at the close, however many pupils started in this session.
    if (!m_closeSavesStatistics) {
        m_window->ConnectClose(boost::bind(&IMApp<T>::AutoSaveStatistics, this));
        m_closeSavesStatistics = true;
    }
    return 0;
}

template <class T>
long IMApp<T>::SetStudentName(std::wstring name)
{
    m_studentName = platform::TrimSpaces(name);
    return 0;
}

// Runs inside the window's close signal: nothing may leave it, or the program would end without its teardown.
template <class T>
long IMApp<T>::AutoSaveStatistics()
{
    if (m_workbook == nullptr) return 0;
    try {
        m_workbook->Save(L"");
    } catch (const std::exception& e) {
        platform::Notice(L"The statistics of \"" + m_studentName + L"\" were not saved to \"" +
                         m_workbook->FileName() + L"\": " + statistics_detail::Reason(e) + L"\n");
    }
    return 0;
}

template <class T>
long IMApp<T>::SaveStatisticsAs(std::wstring path)
{
    if (m_workbook != nullptr) m_workbook->Save(std::move(path));
    return 0;
}

template <class T>
long IMApp<T>::SaveStatisticsFromDialog(IMSaveAsDialog* dialog, std::shared_ptr<std::wstring> replaceAsked)
{
    const std::wstring name = dialog->GetFileName();
    // To a save an empty name means the workbook's own file; here it means that the name was erased.
    if (name.find_first_not_of(L' ') == std::wstring::npos) {
        platform::Notice(L"Save As: no file name was given\n");
        dialog->ShowMessage(workbook::NoNameMessage());
        return 0;
    }
    // Another file of that name (a second computer's, collected on one stick) is replaced only by a second Save
    // on the same name, while the question still stands (an edit of the name takes it away).
    const bool answered = *replaceAsked == name && !dialog->GetMessage().empty();
    if (!answered && m_workbook != nullptr && m_workbook->ReplacesAnotherFile(name)) {
        *replaceAsked = name;
        dialog->ShowMessage(workbook::ReplaceMessage());
        return 0;
    }
    try {
        SaveStatisticsAs(name);
    } catch (const std::exception& e) {
        platform::Notice(L"Save As: " + statistics_detail::Reason(e) + L"\n");
        dialog->ShowMessage(workbook::NotSavedMessage(e));
        return 0;
    }
    dialog->Close();
    return 0;
}

template <class T>
long IMApp<T>::PrintStatistics(HDC dc)
{
    if (m_workbook != nullptr) {
        // Ordered by key, the header reads "Название", "Номер ЦОР", "Ученик".
        const std::map<std::wstring, std::wstring> header{
            {L"Номер ЦОР", m_number},
            {L"Название", m_name},
            {L"Ученик", m_studentName},
        };
        try {
            m_workbook->Print(dc, header);
        } catch (const std::exception& e) {
            platform::Notice(L"The statistics were not printed: " + statistics_detail::Reason(e) + L"\n");
        }
    }
    DeleteDC(dc);
    return 0;
}

template <class T>
long IMApp<T>::OnSaveAs()
{
    if (m_workbook == nullptr) return 0;
    auto* dialog = new IMSaveAsDialog(m_window);
    dialog->SetFileName(m_workbook->FileName());
    dialog->SetFocus(true);
    // The name whose file the panel asked to replace.
    dialog->ConnectOk(
        boost::bind(&IMApp<T>::SaveStatisticsFromDialog, this, dialog, std::make_shared<std::wstring>()));
    return 0;
}

template <class T>
long IMApp<T>::OnPrint()
{
    using namespace boost::placeholders;
    if (m_workbook == nullptr) return 0;
    try {
        OpenPrinterDialog(m_window, boost::bind(&IMApp<T>::PrintStatistics, this, _1));
    } catch (const std::exception& e) {
        platform::Notice(L"Printing is not available: " + statistics_detail::Reason(e) + L"\n");
    }
    return 0;
}
