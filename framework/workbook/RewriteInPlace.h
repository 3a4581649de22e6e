// Rewriting a file in place under its lock, for saves that may write a file but not replace it without changing its
// owner, permissions or attributes: the old content waits beside the file until the new is on the disk.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "framework/workbook/WorkbookFile.h"

namespace workbook {

// Writes the bytes over the file at path, locked and open for writing as fd. Throws std::system_error when a step
// fails (its folder cannot take the old content, the disk is full); the file then holds its old content, put back
// at once, or by whoever next takes the lock or reads the file when this process dies midway.
FileStamp RewriteInPlace(int fd, const std::string& path, std::string_view bytes);

// The old content that a rewrite of the file at path, opened as fd, left beside it when it died; nothing when there
// is none (the usual case costs one failed stat). Throws std::system_error when it is there but cannot be read.
std::optional<std::string> InterruptedContent(int fd, const std::string& path);

// Puts InterruptedContent back into the file, locked and open for writing as fd, and clears it away; throws
// std::system_error when it cannot be read or the file cannot take it.
void RestoreInterrupted(int fd, const std::string& path);

}  // namespace workbook
