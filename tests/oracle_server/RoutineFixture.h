#pragma once

// The server's routines registered on a registry of the tests' own.

#include "oracle/Routines.h"
#include "oracle/server/ServerRoutines.h"

namespace fixture {

inline ora::RoutineRegistry& Registry() {
    static ora::RoutineRegistry registry;
    static const bool registered = (oracle::server::RegisterServerRoutines(registry), true);
    (void)registered;
    return registry;
}

} // namespace fixture
