/*
 * Maps the server address and the round interval to one settings group, trimming texts as they are
 * read.
 */
#include "core/labarchive/labarchivesettings.h"

#include "core/data/settingsaccessor.h"

namespace provixm::labarchive {

ServerAddress LabArchiveSettings::Server(const data::SettingsAccessor& settings) {
    ServerAddress a;
    a.host = settings.ReadString(group, host).trimmed();
    // 5432 is PostgreSQL's usual port.
    a.port = settings.ReadInteger(group, port, 5432);
    a.database = settings.ReadString(group, database).trimmed();
    a.user = settings.ReadString(group, user).trimmed();
    a.passFile = settings.ReadString(group, passFile).trimmed();
    return a;
}

int LabArchiveSettings::IntervalSec(const data::SettingsAccessor& settings) {
    const int s = settings.ReadInteger(group, interval, DefaultIntervalSec);
    // Zero or a negative number, such as -5, gives 30, so rounds always have a positive interval.
    return s > 0 ? s : DefaultIntervalSec;
}

// The interval is not written, so a stored one survives a change of server.
void LabArchiveSettings::Write(data::SettingsAccessor& settings, const ServerAddress& server) {
    settings.WriteString(group, host, server.host);
    settings.WriteInteger(group, port, server.port);
    settings.WriteString(group, database, server.database);
    settings.WriteString(group, user, server.user);
    settings.WriteString(group, passFile, server.passFile);
}

} // namespace provixm::labarchive
