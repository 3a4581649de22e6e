// Rewriting a file in place under its lock, for saves that may write a file but not replace it without changing its
// owner, permissions or attributes, and for a file of several names: the old content waits beside the file (see
// Leftover.h) until the new is on the disk.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "framework/workbook/safety/Leftover.h"
#include "framework/workbook/safety/FileStamp.h"

namespace workbook {

// Writes the bytes over the file at path, locked and open for writing as fd, calling step at each step (the
// flushes to the disk among them) so that copies waiting for the lock see it go on. Throws std::system_error when
// a step fails (its folder cannot take the old content, the disk is full); the file then holds its old content,
// put back at once, or by whoever next takes the lock or reads the file when this process dies midway.
FileStamp RewriteInPlace(int fd, const std::string& path, std::string_view bytes,
                         const std::function<void()>& step = {});

}  // namespace workbook
