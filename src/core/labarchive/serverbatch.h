#pragma once

#include "core/outbox/laboutbox.h"

#include <QList>
#include <QString>
#include <functional>
#include <set>
#include <vector>

namespace provixm::labarchive {

class LocalArchiveReader;
class PgSession;

// Writes archived tests into the laboratory archive inside the caller's open server
// transaction: each with its places and results and with the meter type and program it points
// to copied by value. The server's keys are reserved from its sequences first, so that every
// table's rows go with one COPY each, whatever the number of tests. Server failures throw
// ServerFailure, local ones LocalFailure; either way the caller rolls the transaction back.
class ServerBatch {
public:
    ServerBatch(PgSession& server, LocalArchiveReader& local, QString stand)
        : server_(server), local_(local), stand_(std::move(stand)) {}

    // Which of the tests with local keys `measures` are on the server already.
    std::set<qint64> Present(const std::vector<qint64>& measures);
    // Writes the tests of `entries`, in their order.
    void Write(const QList<OutboxEntry>& entries);

private:
    // The added tables of the tests just written: `count` tests with the file's keys from
    // `localKey` and the server's in `serverKeys`.
    void WriteAdded(size_t count, const std::function<qint64(size_t)>& localKey,
                    const std::vector<qint64>& serverKeys);

    PgSession& server_;
    LocalArchiveReader& local_;
    QString stand_;
};

} // namespace provixm::labarchive
