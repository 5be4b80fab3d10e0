#pragma once

#include <atomic>
#include <memory>

// The one value the user-interface thread writes for a running worker. Shared, so that whoever
// asks for the stop never touches a worker that may already have deleted itself.
using StopFlag = std::shared_ptr<std::atomic_bool>;

inline StopFlag makeStopFlag()
{
    return std::make_shared<std::atomic_bool>(false);
}
