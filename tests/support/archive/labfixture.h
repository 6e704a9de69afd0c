#pragma once

#include "core/labarchive/labforwarder.h"
#include "core/labarchive/serveraddress.h"

#include <QString>
#include <QTemporaryDir>
#include <QVariant>
#include <functional>
#include <gtest/gtest.h>

namespace provixm::labarchive::test {

// A database of its own on the laboratory archive server for each test, with the archive
// tables made by ServerSchema, and stands' files in a temporary folder. The server is the
// private one scripts/test starts (PROVIXM_LABARCHIVE_URL, PGPASSFILE, PROVIXM_LABARCHIVE_CTL);
// without it the tests fail when scripts/test asked for it and are skipped, saying why, otherwise.
class LabArchiveTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A new stand file with the sample data, stand identity `stand` and `tests` archived tests.
    // With `kept`, each test keeps the added tables' rows too (AddKeptAlongside).
    QString MakeStand(const QString& stand, int tests, int places = 3, int points = 10,
                      bool kept = false);

    // Archives `tests` more tests into `file`.
    static bool ArchiveMore(const QString& file, int tests, int places, int points);

    // One forwarding round over fresh connections, as `provixm-db forward` makes it.
    ForwardResult ForwardOnce(const QString& file, const ServerAddress& server,
                              const std::function<void(qint64)>& onSent = {});

    QVariant ServerScalar(const QString& sql) const;
    bool ServerExec(const QString& sql) const;
    static QVariant LocalScalar(const QString& file, const QString& sql);
    static bool LocalExec(const QString& file, const QString& sql);

    // Stops or starts the server through the control script.
    bool ServerControl(const QString& command);

    QTemporaryDir dir;
    ServerAddress server; // this test's database
    QString adminDatabase;
    bool stopped = false;
};

} // namespace provixm::labarchive::test
