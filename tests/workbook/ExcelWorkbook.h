// A teacher's workbook shaped as Excel's own XML 2003 writes it, in the spellings files use, and pupils' runs on it.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace wbtest {

struct ExcelSpelling {
    const char* name;
    const char* elementPrefix;  // of every SpreadsheetML element, with its colon; empty for the default namespace
    const char* attributePrefix;  // bound to SpreadsheetML on the root, without its colon
};
// The default namespace with ss: attributes, ss: on every element, and a prefix of the file's own choice.
extern const std::vector<ExcelSpelling> kExcelSpellings;

// Processing instructions, properties, styles, names, declared counts, index gaps, merged cells, a comment and
// options; the file before the runs, or after them: Иван's row appended to his table (whose row count grows from
// 5 to 6), Мария's table (without columns) made in her worksheet that held only options, Петя's worksheet after
// the last one.
std::string ExcelWorkbook(const ExcelSpelling& spelling, bool afterRuns);

// The runs: Иван, Мария and Петя each start, add a row ("Иван", 1 and so on) and save.
void RunThreePupils(const std::filesystem::path& file);

}  // namespace wbtest
