// EnumPrintersW and the default printer's profile entry, answered from the local CUPS server.
#include <algorithm>
#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

#include "platform/print/CupsPrinters.h"
#include "platform/text/Utf8.h"
#include "platform/win/Kernel.h"
#include "platform/win/Printing.h"

BOOL EnumPrintersW(DWORD flags, LPWSTR, DWORD level, BYTE* buffer, DWORD bufferSize, DWORD* needed, DWORD* returned)
{
    if (needed == nullptr || returned == nullptr || level != 2) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *returned = 0;
    std::vector<platform::PrinterEntry> printers;
    bool answered = true;
    if (flags & (PRINTER_ENUM_LOCAL | PRINTER_ENUM_DEFAULT)) printers = platform::LocalPrinters(&answered);
    if (!answered) {
        *needed = 0;
        SetLastError(RPC_S_SERVER_UNAVAILABLE);
        return FALSE;
    }
    if ((flags & PRINTER_ENUM_LOCAL) == 0) {
        std::erase_if(printers, [](const auto& p) { return !p.isDefault; });
    }

    std::vector<std::wstring> names;
    std::size_t size = printers.size() * sizeof(PRINTER_INFO_2W);
    for (const auto& printer : printers) {
        names.push_back(platform::FromUtf8(printer.name));
        size += (names.back().size() + 1) * sizeof(wchar_t);
    }
    *needed = static_cast<DWORD>(size);
    if (buffer == nullptr || bufferSize < size) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }

    auto* records = reinterpret_cast<PRINTER_INFO_2W*>(buffer);
    auto* strings = reinterpret_cast<wchar_t*>(buffer + printers.size() * sizeof(PRINTER_INFO_2W));
    for (std::size_t i = 0; i < printers.size(); ++i) {
        std::memcpy(strings, names[i].c_str(), (names[i].size() + 1) * sizeof(wchar_t));
        records[i].pServerName = nullptr;
        records[i].pPrinterName = strings;
        records[i].Attributes = PRINTER_ATTRIBUTE_LOCAL | (printers[i].isDefault ? PRINTER_ATTRIBUTE_DEFAULT : 0);
        strings += names[i].size() + 1;
    }
    *returned = static_cast<DWORD>(printers.size());
    return TRUE;
}

DWORD GetProfileStringW(LPCWSTR appName, LPCWSTR keyName, LPCWSTR defaultText, LPWSTR returned, DWORD size)
{
    if (returned == nullptr || size == 0) return 0;
    std::wstring value = defaultText != nullptr ? defaultText : L"";
    if (appName != nullptr && keyName != nullptr && std::wcscmp(appName, L"windows") == 0 &&
        std::wcscmp(keyName, L"device") == 0) {
        for (const auto& printer : platform::LocalPrinters()) {
            if (printer.isDefault) value = platform::FromUtf8(printer.name) + L",,";
        }
    }
    const std::size_t copied = std::min<std::size_t>(value.size(), size - 1);
    std::wmemcpy(returned, value.c_str(), copied);
    returned[copied] = L'\0';
    return static_cast<DWORD>(copied);
}
