#pragma once

#include <QSqlDatabase>
#include <QString>
#include <vector>

namespace provixm::labarchive {

class PgSession;

// Sends a stand's archive chain to the laboratory archive with its tests: every link up to the
// last of the tests sent that the server does not hold yet, in chain order, those of tests
// deleted through the editor with their tombstone. The server keeps them as forwarded
// ("TArchiveSeal"), so that the stand's chain can be checked there. A server not yet upgraded
// to hold them, or a file without a chain, sends none. Runs in the caller's server transaction.
class SealForward {
public:
    SealForward(PgSession& server, QSqlDatabase local, QString stand)
        : server_(server), local_(std::move(local)), stand_(std::move(stand)) {}

    void Send(const std::vector<qint64>& measures);

    // The server table's statement, for the schema set-up.
    static QString CreateStatement();

private:
    PgSession& server_;
    QSqlDatabase local_;
    QString stand_;
};

} // namespace provixm::labarchive
