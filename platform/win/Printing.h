// The print spooler subset (the list of local printers) and the default printer's profile entry.
#pragma once

#include "platform/win/Types.h"

inline constexpr DWORD PRINTER_ENUM_DEFAULT = 0x00000001;
inline constexpr DWORD PRINTER_ENUM_LOCAL = 0x00000002;

inline constexpr DWORD PRINTER_ATTRIBUTE_DEFAULT = 0x00000004;
inline constexpr DWORD PRINTER_ATTRIBUTE_LOCAL = 0x00000040;

// Why there is no printer to be had: no print server answers, or it has no queue of that name.
inline constexpr DWORD RPC_S_SERVER_UNAVAILABLE = 1722;
inline constexpr DWORD ERROR_INVALID_PRINTER_NAME = 1801;

// Level 2 record; the strings it points to lie in the same buffer, after the records.
struct PRINTER_INFO_2W {
    LPWSTR pServerName;
    LPWSTR pPrinterName;
    DWORD Attributes;
};

// The destinations of the local print server, in its order. With too small a buffer (or none) it fails with
// ERROR_INSUFFICIENT_BUFFER and sets *needed; no server means no printers, and fails with RPC_S_SERVER_UNAVAILABLE.
BOOL EnumPrintersW(DWORD flags, LPWSTR name, DWORD level, BYTE* buffer, DWORD bufferSize, DWORD* needed,
                   DWORD* returned);

// Only "windows"/"device" is known: the default printer's name followed by ",,". Anything else, or no default
// printer, gives the default text. Returns the number of characters copied, without the terminator.
DWORD GetProfileStringW(LPCWSTR appName, LPCWSTR keyName, LPCWSTR defaultText, LPWSTR returned, DWORD size);
