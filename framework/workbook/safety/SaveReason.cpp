#include "framework/workbook/safety/SaveReason.h"

#include <cerrno>
#include <cstring>
#include <system_error>
#include <utility>

#include "framework/workbook/safety/SaveFailure.h"
#include "platform/text/Utf8.h"

namespace workbook {

namespace {

// Each short enough for one line of the Save As panel after "Не сохранено: ", where it is read at a glance.
const wchar_t* FromTable(int error)
{
    static const std::pair<int, const wchar_t*> kTable[] = {
        {ENOENT, L"нет такой папки"},
        {ENOTDIR, L"нет такой папки"},
        {EACCES, L"нет доступа"},
        {EPERM, L"нет доступа"},
        {EROFS, L"диск только для чтения"},
        {ENOSPC, L"нет места на диске"},
        {EDQUOT, L"нет места на диске"},
        {EFBIG, L"файл слишком большой"},
        {EISDIR, L"это имя занято папкой"},
        {ENAMETOOLONG, L"слишком длинное имя"},
        {EINVAL, L"недопустимое имя"},
        {EBUSY, L"имя занято системой"},
        {ETXTBSY, L"файл занят"},
        {ELOOP, L"ссылки в пути замкнуты в круг"},
        {EIO, L"ошибка ввода-вывода на диске"},
    };
    for (const auto& [code, text] : kTable) {
        if (code == error) return text;
    }
    return nullptr;
}

const wchar_t* FromRefusals(Refusal refusal)
{
    switch (refusal) {
    case Refusal::Device: return L"это устройство, а не файл";
    case Refusal::Pipe: return L"это канал, а не файл";
    case Refusal::Socket: return L"это сокет, а не файл";
    case Refusal::Locked: return L"файл занят копией программы";
    case Refusal::Leased: return L"файл занят файловым сервером";
    }
    return nullptr;
}

// The end of a message "...: reason".
std::wstring LastPart(const std::string& message)
{
    const auto colon = message.rfind(": ");
    return platform::FromUtf8(colon == std::string::npos ? message : message.substr(colon + 2));
}

}  // namespace

std::wstring TeacherReason(const std::exception& failure)
{
    const auto* system = dynamic_cast<const std::system_error*>(&failure);
    if (system == nullptr) return L"ошибка (" + LastPart(failure.what()) + L")";
    const std::error_code code = system->code();
    const wchar_t* text = nullptr;
    if (std::strcmp(code.category().name(), kRefusalCategoryName) == 0) {
        text = FromRefusals(static_cast<Refusal>(code.value()));
    } else if (code.category() == std::generic_category() || code.category() == std::system_category()) {
        text = FromTable(code.value());
    }
    if (text != nullptr) return text;
    return L"ошибка системы (" + platform::FromUtf8(code.message()) + L")";
}

std::wstring NotSavedMessage(const std::exception& failure) { return L"Не сохранено: " + TeacherReason(failure); }

std::wstring NoNameMessage() { return L"Не сохранено: не указано имя файла"; }

std::wstring ReplaceMessage() { return L"Не сохранено: такой файл уже есть; нажмите ещё раз, чтобы заменить его"; }

}  // namespace workbook
