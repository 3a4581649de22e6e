// Why a save failed, in the teacher's language, as the Save As panel shows it.
#pragma once

#include <exception>
#include <string>

namespace workbook {

// The common reasons from a table; any other is quoted as the system (or the workbook) gave it, after a Russian
// word that says it is the system's.
std::wstring TeacherReason(const std::exception& failure);

// What the Save As panel says of a save that failed: that nothing was saved, and why.
std::wstring NotSavedMessage(const std::exception& failure);

// What the Save As panel says when its name is empty or only spaces, which names no file.
std::wstring NoNameMessage();

// What the Save As panel says when a file of its name exists: that nothing was saved yet, and that a second
// press replaces that file.
std::wstring ReplaceMessage();

}  // namespace workbook
