// The statistics of a run: the pupil's workbook, its rows, its automatic save, Save As and Print.
#pragma once

#include "exercise/IMApp.h"

// Rows go only into a workbook, and until the statistics commands exist there is none.
template <class T>
void IMApp<T>::AddStatisticsRow(const std::wstring& caption, const std::wstring& value, const std::wstring& type)
{
    (void)caption;
    (void)value;
    (void)type;
}

template <class T>
long IMApp<T>::CreateStatistics(const std::wstring& name)
{
    (void)name;
    return 0;
}

template <class T>
long IMApp<T>::SetStudentName(std::wstring name)
{
    m_studentName = std::move(name);
    return 0;
}

template <class T>
long IMApp<T>::AutoSaveStatistics()
{
    return 0;
}

template <class T>
long IMApp<T>::SaveStatisticsAs(std::wstring path)
{
    (void)path;
    return 0;
}

template <class T>
long IMApp<T>::PrintStatistics(HDC dc)
{
    (void)dc;
    return 0;
}

template <class T>
long IMApp<T>::OnSaveAs()
{
    return 0;
}

template <class T>
long IMApp<T>::OnPrint()
{
    return 0;
}
