// What the exercise asks of a statistics workbook, so that the XML library stays out of the program until a
// pupil's name needs a workbook (the workbook lives in a module loaded then).
#pragma once

#include <map>
#include <memory>
#include <string>

#include "platform/win/Gdi.h"

class IMWorkbookInterface {
public:
    virtual ~IMWorkbookInterface() = default;
    virtual void AddRow(std::wstring caption, std::wstring value, std::wstring type) = 0;
    virtual void AddEmptyRow() = 0;
    // Throws std::runtime_error when the file cannot be written; nothing else is written then.
    virtual void Save(std::wstring path) = 0;
    virtual void Print(HDC dc, std::map<std::wstring, std::wstring> header) = 0;
    // The workbook's own file name, as the Save As panel proposes it.
    virtual std::wstring FileName() const = 0;
    // Whether Save(path) would replace a file that is there and is not the workbook's own: one that Save would
    // not refuse, under a name other than any of the own file's.
    virtual bool ReplacesAnotherFile(const std::wstring& path) const = 0;
};

// Opens (or begins) the workbook of that file with the pupil's worksheet, loading the workbook module on first use.
// Throws std::runtime_error when the module cannot be loaded or the workbook cannot be made.
std::unique_ptr<IMWorkbookInterface> OpenWorkbook(const std::wstring& file, const std::wstring& sheet);
