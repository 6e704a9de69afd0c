#pragma once

#include "core/labarchive/serveraddress.h"

#include <QLatin1StringView>

namespace provixm::data {
class SettingsAccessor;
}

namespace provixm::labarchive {

// The laboratory archive's settings: the server, its database and the login name, kept with the
// program's other settings in their own group. There is no password among them: libpq reads it
// from its password file (PGPASSFILE, ~/.pgpass, or the file named by passFile).
class LabArchiveSettings {
public:
    static constexpr QLatin1StringView group{"labArchive"};
    static constexpr QLatin1StringView host{"host"};
    static constexpr QLatin1StringView port{"port"};
    static constexpr QLatin1StringView database{"database"};
    static constexpr QLatin1StringView user{"user"};
    static constexpr QLatin1StringView passFile{"passFile"};
    // Seconds between forwarding rounds.
    static constexpr QLatin1StringView interval{"interval"};
    static constexpr int DefaultIntervalSec = 30;

    // The server as the settings name it; empty (isEmpty()) when no host or database is set,
    // which leaves the forwarder off.
    static ServerAddress Server(const data::SettingsAccessor& settings);
    static int IntervalSec(const data::SettingsAccessor& settings);
    static void Write(data::SettingsAccessor& settings, const ServerAddress& server);
};

} // namespace provixm::labarchive
