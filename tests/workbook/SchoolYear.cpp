#include "SchoolYear.h"

namespace wbtest {

std::string RepeatedWorksheet(const std::string& bytes, int pupils)
{
    const std::string close = "</Worksheet>";
    const auto begin = bytes.find("<Worksheet");
    const auto end = bytes.rfind(close);
    if (begin == std::string::npos || end == std::string::npos) return bytes;
    const std::string sheet = bytes.substr(begin, end + close.size() - begin);
    const std::string name = "Ученик 0\"";
    const auto at = sheet.find(name);
    std::string whole = bytes.substr(0, begin);
    for (int pupil = 0; pupil < pupils; ++pupil) {
        whole += sheet.substr(0, at) + "Ученик " + std::to_string(pupil) + "\"" + sheet.substr(at + name.size());
    }
    return whole + bytes.substr(end + close.size());
}

}  // namespace wbtest
