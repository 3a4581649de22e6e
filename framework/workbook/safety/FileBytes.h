// A file's bytes read whole, or written whole onto the disk, through a descriptor and from its start.
#pragma once

#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>

namespace workbook {

// 0 or the error.
int ReadWhole(int fd, std::string& bytes);

// The file holds exactly the pieces one after the other, on the disk; 0 or the error. step, where given, is called
// as the writing goes on and around the flush, which a slow disk may take seconds over.
int Overwrite(int fd, std::initializer_list<std::string_view> pieces, const std::function<void()>& step = {});

}  // namespace workbook
