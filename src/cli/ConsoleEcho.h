#pragma once

// Standard input as a person types at it: whether it is a terminal, and a password typed there
// without being shown. The platform's own calls live in ConsoleEcho.cpp only.

#include <memory>

class ConsoleEcho
{
public:
    // Turns the echo of standard input off when it is a terminal; the destructor turns it back to
    // what it was.
    ConsoleEcho();
    ~ConsoleEcho();
    ConsoleEcho(const ConsoleEcho&) = delete;
    ConsoleEcho& operator=(const ConsoleEcho&) = delete;

    // Standard input is a terminal, whose echo this object has turned off.
    bool hidden() const { return m_saved != nullptr; }

    static bool inputIsTerminal();

private:
    struct Saved;
    std::unique_ptr<Saved> m_saved;
};
