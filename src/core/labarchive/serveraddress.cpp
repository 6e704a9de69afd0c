/*
 * Turns a connection URI into a ServerAddress, and that into an open Qt connection or a text for
 * messages. fromUrl makes its checks before it touches the output, so a refused URI leaves the
 * caller's address as it was. Open hands the parts to the QPSQL driver and leaves the named
 * connection registered only if it opened.
 */
#include "core/labarchive/serveraddress.h"

#include <QSqlError>
#include <QUrl>
#include <QUrlQuery>

namespace provixm::labarchive {

namespace {

// A libpq connection value in single quotes, so that blanks in a path do not split it.
QString Quoted(QString v) {
    // Backslashes are doubled first; done second, this would also double those added before
    // quotes. The path a'b becomes 'a\'b'.
    v.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    v.replace(QLatin1Char('\''), QLatin1String("\\'"));
    return QLatin1Char('\'') + v + QLatin1Char('\'');
}

QString ServerMessage(const QSqlError& e) {
    // Prefers the server's own text and falls back to Qt's when there is none.
    const QString text = e.databaseText().isEmpty() ? e.text() : e.databaseText();
    return text.trimmed();
}

} // namespace

bool ServerAddress::fromUrl(const QString& url, ServerAddress* out, QString* error) {
    const QUrl u(url, QUrl::StrictMode);
    auto fail = [&](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    if (!u.isValid() ||
        (u.scheme() != QLatin1String("postgresql") && u.scheme() != QLatin1String("postgres")))
        return fail(QStringLiteral("not a PostgreSQL connection URI "
                                   "(postgresql://user@host:port/database)"));
    if (!u.password().isEmpty())
        return fail(QStringLiteral("the URI holds a password: put it in the PostgreSQL password "
                                   "file (PGPASSFILE or ~/.pgpass) instead"));
    ServerAddress a;
    a.host = u.host();
    a.port = u.port(5432);
    a.user = u.userName();
    // The path starts with a slash, so /lab gives lab; an empty path gives an empty name, which
    // isEmpty refuses below.
    a.database = u.path().mid(1);
    const QUrlQuery query(u);
    // Unknown options are refused, so a misspelt name is reported and not ignored. Values arrive
    // percent-decoded, and a repeated option keeps its last value.
    for (const auto& [key, value] : query.queryItems(QUrl::FullyDecoded)) {
        if (key == QLatin1String("passfile"))
            a.passFile = value;
        else if (key == QLatin1String("sslmode"))
            a.sslMode = value;
        else if (key == QLatin1String("connect_timeout")) {
            // 0 or a text the server library cannot read would mean waiting for ever.
            bool ok = false;
            // toInt also clears ok on overflow: 1 and 3600 pass, while 0, 3601, 5s and a number
            // too large for int are refused.
            a.connectTimeoutSec = value.toInt(&ok);
            if (!ok || a.connectTimeoutSec < 1 || a.connectTimeoutSec > 3600)
                return fail(QStringLiteral("connect_timeout must be whole seconds from 1 to 3600, "
                                           "not \"%1\"")
                                .arg(value));
        } else if (key == QLatin1String("password"))
            return fail(QStringLiteral("the URI holds a password: put it in the PostgreSQL "
                                       "password file (PGPASSFILE or ~/.pgpass) instead"));
        else
            return fail(QStringLiteral("unknown URI option %1").arg(key));
    }
    if (a.isEmpty())
        return fail(QStringLiteral("the URI names no host or no database"));
    if (out)
        *out = a;
    return true;
}

QString ServerAddress::display() const {
    QString s = QStringLiteral("postgresql://");
    if (!user.isEmpty())
        s += user + QLatin1Char('@');
    return s + QStringLiteral("%1:%2/%3").arg(host).arg(port).arg(database);
}

bool ServerAddress::Open(const QString& name, QString* error) const {
    {
        // The inner block ends the life of db before removeDatabase runs, as Qt wants no handle
        // left on a connection being removed.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
        if (!db.isValid()) {
            if (error)
                *error = QStringLiteral("the PostgreSQL driver of Qt (QPSQL) is not installed");
        } else {
            db.setHostName(host);
            db.setPort(port);
            db.setDatabaseName(database);
            db.setUserName(user);
            // An empty mode, as from a bare sslmode= in the URI, falls back to prefer. QPSQL
            // expects semicolons between options.
            QString options = QStringLiteral("sslmode=%1;connect_timeout=%2")
                                  .arg(sslMode.isEmpty() ? QStringLiteral("prefer") : sslMode)
                                  .arg(connectTimeoutSec);
            if (!passFile.isEmpty())
                options += QStringLiteral(";passfile=") + Quoted(passFile);
            db.setConnectOptions(options);
            if (db.open())
                return true;
            if (error)
                *error = QStringLiteral("%1: %2").arg(display(), ServerMessage(db.lastError()));
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(name);
    return false;
}

} // namespace provixm::labarchive
