/*
 * Hides what is typed at standard input while a ConsoleEcho object lives, and tells whether
 * standard input is a terminal. There is one implementation for Windows console modes and one for
 * POSIX termios. The constructor saves the current mode and clears echo only when that mode can be
 * read; the destructor restores what was saved, so hidden() is true exactly when a mode was saved.
 */
#include "cli/ConsoleEcho.h"

#include <QtGlobal>

#if defined(Q_OS_WIN)

#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

struct ConsoleEcho::Saved
{
    HANDLE input;
    DWORD mode;
};

ConsoleEcho::ConsoleEcho()
{
    const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    DWORD mode = 0;
    if (input == INVALID_HANDLE_VALUE || !GetConsoleMode(input, &mode))
        return;
    m_saved.reset(new Saved{input, mode});
    // Only the echo bit is cleared; line input and every other flag stay as they were saved.
    SetConsoleMode(input, mode & ~DWORD(ENABLE_ECHO_INPUT));
}

ConsoleEcho::~ConsoleEcho()
{
    if (m_saved)
        SetConsoleMode(m_saved->input, m_saved->mode);
}

bool ConsoleEcho::inputIsTerminal()
{
    DWORD mode = 0;
    return GetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), &mode) != 0;
}

#else

#include <termios.h>
#include <unistd.h>

struct ConsoleEcho::Saved
{
    termios settings;
};

ConsoleEcho::ConsoleEcho()
{
    termios saved{};
    if (!isatty(STDIN_FILENO) || tcgetattr(STDIN_FILENO, &saved) != 0)
        return;
    m_saved.reset(new Saved{saved});
    termios quiet = saved;
    quiet.c_lflag &= ~tcflag_t(ECHO);
    tcsetattr(STDIN_FILENO, TCSANOW, &quiet);
}

ConsoleEcho::~ConsoleEcho()
{
    if (m_saved)
        tcsetattr(STDIN_FILENO, TCSANOW, &m_saved->settings);
}

bool ConsoleEcho::inputIsTerminal()
{
    return isatty(STDIN_FILENO) != 0;
}

#endif
