// The kernel32 and winmm subset: time, sleeping, the program's modules and resources, errors and debug output.
#pragma once

#include "platform/win/Messages.h"
#include "platform/win/Types.h"

// Time: the performance counter counts microseconds.
BOOL QueryPerformanceCounter(LARGE_INTEGER* count);
BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency);
DWORD timeGetTime();
DWORD GetTickCount();
void Sleep(DWORD milliseconds);

// Errors.
DWORD GetLastError();
void SetLastError(DWORD error);
inline constexpr DWORD ERROR_SUCCESS = 0;
inline constexpr DWORD ERROR_FILE_NOT_FOUND = 2;
inline constexpr DWORD ERROR_INVALID_HANDLE = 6;
inline constexpr DWORD ERROR_NOT_ENOUGH_MEMORY = 8;
inline constexpr DWORD ERROR_INVALID_PARAMETER = 87;
inline constexpr DWORD ERROR_CLASS_ALREADY_EXISTS = 1410;
inline constexpr DWORD ERROR_CANNOT_FIND_WND_CLASS = 1407;
inline constexpr DWORD ERROR_RESOURCE_NAME_NOT_FOUND = 1814;
inline constexpr DWORD ERROR_INSUFFICIENT_BUFFER = 122;

// Modules and resources. The program's own module holds the compiled-in resources; a data-file module is a
// resource pack read from a file beside the program.
inline constexpr DWORD LOAD_LIBRARY_AS_DATAFILE = 0x00000002;
HMODULE GetModuleHandleW(LPCWSTR name);
HMODULE LoadLibraryExW(LPCWSTR fileName, HANDLE reserved, DWORD flags);
BOOL FreeLibrary(HMODULE module);
HRSRC FindResourceW(HMODULE module, LPCWSTR name, LPCWSTR type);
DWORD SizeofResource(HMODULE module, HRSRC resource);
HGLOBAL LoadResource(HMODULE module, HRSRC resource);
LPVOID LockResource(HGLOBAL data);

// Debug output is kept in a record tests can read, and goes to standard error as UTF-8 only when the environment
// variable IM_DEBUG_OUTPUT is set to something other than empty or 0. What a user must know goes through
// platform::Notice instead.
void OutputDebugStringW(LPCWSTR text);
void OutputDebugStringA(LPCSTR text);
