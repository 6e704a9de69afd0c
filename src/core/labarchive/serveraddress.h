#pragma once

#include <QSqlDatabase>
#include <QString>

namespace provixm::labarchive {

// Where the laboratory archive is: a PostgreSQL server, its database and the login. The password
// is never part of it: libpq reads it from its password file (PGPASSFILE, ~/.pgpass, or the file
// named here), so it appears in no setting, log, message or command line.
struct ServerAddress {
    QString host;
    int port = 5432;
    QString database;
    QString user;
    QString passFile; // empty: libpq's own choice
    QString sslMode = QStringLiteral("prefer");
    int connectTimeoutSec = 5;

    bool isEmpty() const { return host.isEmpty() || database.isEmpty(); }

    // Reads a connection URI "postgresql://user@host:port/database[?passfile=...&sslmode=...]".
    // A URI holding a password is refused, as it would stand in clear on a command line.
    static bool fromUrl(const QString& url, ServerAddress* out, QString* error);
    // The URI without any password, for messages.
    QString display() const;

    // Adds and opens QPSQL connection `name`; on failure the connection is removed and `error`
    // holds the server's or the driver's message.
    bool Open(const QString& name, QString* error) const;
};

} // namespace provixm::labarchive
