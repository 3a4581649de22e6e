// The statistics commands, compiled once for the exercise's application, in a unit of their own so that the screens build
// side by side.
#include "exercise/App.h"
#include "exercise/Statistics.h"

template void IMApp<App>::AddStatisticsRow(const std::wstring&, const std::wstring&, const std::wstring&);
template void IMApp<App>::AddStatisticsEmptyRow();
template long IMApp<App>::CreateStatistics(const std::wstring&);
template long IMApp<App>::SetStudentName(std::wstring);
template long IMApp<App>::AutoSaveStatistics();
template long IMApp<App>::SaveStatisticsAs(std::wstring);
template long IMApp<App>::SaveStatisticsFromDialog(IMSaveAsDialog*, std::shared_ptr<std::wstring>);
template long IMApp<App>::PrintStatistics(HDC);
template long IMApp<App>::OnSaveAs();
template long IMApp<App>::OnPrint();
