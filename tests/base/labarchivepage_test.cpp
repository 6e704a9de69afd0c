// provixm-base over the laboratory archive: the archive page's source switch (a server that
// cannot be reached, and the private PostgreSQL server scripts/test starts, read-only with a
// stand column and filter), and the page of the stand's outbox.

#include "scriptedoperator.h"

#include "archivedtests.h"
#include "archivepage.h"
#include "basewindow.h"
#include "core/data/dbconnection.h"
#include "core/data/dbfile.h"
#include "core/labarchive/labforwarder.h"
#include "core/labarchive/serverschema.h"
#include "core/outbox/laboutbox.h"
#include "outboxpage.h"
#include "screenshot.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>
#include <memory>

using namespace provixm;
using labarchive::OutboxState;

// Runs the window on a fresh stand file per test and compares its grids, labels and error messages
// with what was put into the file or the server. init() builds the file, opens it under
// connection_ and shows the window; cleanup() undoes this in reverse and drops the server database
// if one was named. Static helpers fill stand files and forward their queues to the server over
// short-lived connections with names of their own, so they do not collide with the window's
// connection. Messages shown to the operator gather in ui_, which the tests read after each
// action.
class LabArchivePageTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir_;
    QString file_;
    const QString connection_ = QStringLiteral("base-lab-test");
    testsupport::ScriptedOperator ui_;
    std::unique_ptr<base::BaseWindow> window_;
    // The address given by the environment. It is kept beside server_ because databases are
    // created and dropped from here, and PostgreSQL will not drop the database a session is
    // connected to.
    labarchive::ServerAddress admin_;
    // An empty database name means that this test made no database, and cleanup() relies on that.
    labarchive::ServerAddress server_;

    // Looks a widget up by object name anywhere below the window. A wrong name or type gives a
    // warning and null, so a caller that does not check the result has to be sure of the name.
    template <typename W> W* find(const char* name) {
        W* w = window_->findChild<W*>(QLatin1String(name));
        if (!w)
            qWarning("no widget %s", name);
        return w;
    }
    // A QVERIFY in a helper leaves only the helper. The test function goes on to its next line,
    // although the failure is recorded.
    void click(const char* name) {
        QPushButton* b = find<QPushButton>(name);
        QVERIFY(b);
        QTest::mouseClick(b, Qt::LeftButton);
    }
    // Chooses the item with `text` in a combo box as the operator does.
    void choose(const char* name, const QString& text) {
        QComboBox* box = find<QComboBox>(name);
        QVERIFY(box);
        const int index = box->findText(text);
        QVERIFY2(index >= 0, qPrintable(text));
        box->setCurrentIndex(index);
        // Qt sends activated only for a choice made by the user, not for setCurrentIndex, so it is
        // emitted by hand. It also goes out when the index is unchanged, as when the same item is
        // picked again.
        emit box->activated(index);
    }
    void update() {
        QAction* action = window_->findChild<QAction*>(QStringLiteral("AUpdate"));
        QVERIFY(action);
        action->trigger();
    }
    // A stand file with `tests` archived tests of `places` meters queued for the laboratory.
    static QString makeStand(const QString& file, const QString& stand, int tests, int places) {
        // Returns the file's path, or an empty string on any failure, so callers test isEmpty().
        QString error;
        const QString name = QStringLiteral("lab-page-stand");
        if (!data::DbFile::Init(file, true, &error) ||
            !data::DbConnection::Open(file, name, &error)) {
            qWarning("%s", qPrintable(error));
            return {};
        }
        bool ok = false;
        {
            // The handle lives in its own block so that it is gone before the connection is
            // closed; Qt warns when a connection is removed while a QSqlDatabase still refers to
            // it.
            QSqlDatabase db = QSqlDatabase::database(name);
            // The identity is set before the tests are archived, and the && stops at the first
            // failure with its reason in error. The last number is the points per meter: 2 tests
            // of 1 meter give 2 * 1 * 2 = 4 results.
            ok = labarchive::LabOutbox::SetStandIdentity(db, stand, &error) &&
                 labarchive::test::ArchiveTests(db, tests, places, 2, &error);
        }
        data::DbConnection::Close(name);
        if (!ok)
            qWarning("%s", qPrintable(error));
        return ok ? file : QString();
    }
    // Opens a connection, lends it to the work and closes it again, returning the work's own
    // result. The connection name is fixed, so one call must not be made inside another's work.
    static bool onServer(const labarchive::ServerAddress& address,
                         const std::function<bool(QSqlDatabase&)>& work) {
        const QString name = QStringLiteral("lab-page-server");
        QString error;
        if (!address.Open(name, &error)) {
            qWarning("%s", qPrintable(error));
            return false;
        }
        bool ok = false;
        {
            // The false keeps Qt from trying to open the connection again; it only fetches the one
            // opened above.
            QSqlDatabase db = QSqlDatabase::database(name, false);
            ok = work(db);
        }
        data::DbConnection::Close(name);
        return ok;
    }
    // Sends everything queued in a stand file to the server. Success means both no error and an
    // empty queue, so a run that leaves tests waiting counts as failed.
    static bool forward(const QString& file, const labarchive::ServerAddress& server) {
        const QString name = QStringLiteral("lab-page-forward");
        QString error;
        if (!data::DbConnection::Open(file, name, &error))
            return false;
        bool ok = false;
        {
            QSqlDatabase local = QSqlDatabase::database(name);
            // The stand file's connection stays open around the server's, because the forwarder
            // works with both at once. Their different names make this nesting possible.
            ok = onServer(server, [&](QSqlDatabase& db) {
                labarchive::LabForwarder forwarder(local, db);
                const labarchive::ForwardResult r = forwarder.forward();
                if (!r.error.isEmpty())
                    qWarning("%s", qPrintable(r.error));
                return r.queued == 0 && r.error.isEmpty();
            });
        }
        data::DbConnection::Close(name);
        return ok;
    }
    // A database of this test's own on the private server with the archive tables; false with
    // the test skipped when the server is not there and not required.
    bool makeServer() {
        const QString url = qEnvironmentVariable("PROVIXM_LABARCHIVE_URL");
        if (url.isEmpty()) {
            // With the server marked as required, qFatal ends the whole program, so a missing
            // server cannot pass as a skipped test.
            if (qEnvironmentVariable("PROVIXM_LABARCHIVE_REQUIRED") == QLatin1String("1"))
                qFatal("the laboratory archive server is missing: %s",
                       qPrintable(qEnvironmentVariable("PROVIXM_LABARCHIVE_START_ERROR")));
            return false;
        }
        QString error;
        if (!labarchive::ServerAddress::fromUrl(url, &admin_, &error))
            return false;
        server_ = admin_;
        // Sixteen of the 32 hex digits of a UUID make a name of 10 + 16 = 26 characters, within
        // PostgreSQL's limit of 63 bytes. Lower-case letters, digits and underscores need no
        // quoting. The name is set before the database exists, so cleanup() also covers a failed
        // creation.
        server_.database =
            QStringLiteral("provixm_g_") + QUuid::createUuid().toString(QUuid::Id128).left(16);
        // Two connections are needed: a PostgreSQL session stays in one database, so the tables
        // can only be made after connecting anew to the database just created.
        return onServer(admin_,
                        [&](QSqlDatabase& db) {
                            // The name is put into the text because a database name cannot be a
                            // bound parameter.
                            return QSqlQuery(db).exec(
                                QStringLiteral("CREATE DATABASE %1").arg(server_.database));
                        }) &&
               onServer(server_, [&](QSqlDatabase& db) {
                   return labarchive::ServerSchema::Init(db, &error);
               });
    }

private slots:
    // Qt Test calls this before each test function, so each starts with 3 queued tests of 2 meters
    // from stand-a.
    void init() {
        dir_ = std::make_unique<QTemporaryDir>();
        QVERIFY(dir_->isValid());
        file_ = makeStand(dir_->filePath(QStringLiteral("ProvixMDB.sqlite")),
                          QStringLiteral("stand-a"), 3, 2);
        QVERIFY(!file_.isEmpty());
        QString error;
        QVERIFY2(data::DbConnection::Open(file_, connection_, &error), qPrintable(error));
        // Clears the messages of the previous test; the tests compare the whole list of errors.
        ui_ = {};
        window_ = std::make_unique<base::BaseWindow>(connection_,
                                                     QStringLiteral(PROVIXM_SOURCE_DIR), ui_);
        window_->show();
        QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
    }
    void cleanup() {
        // The window goes first because it works on the connection, then the connection closes,
        // and only then is the directory with the file removed.
        window_.reset();
        data::DbConnection::Close(connection_);
        dir_.reset();
        if (!server_.database.isEmpty())
            onServer(admin_, [&](QSqlDatabase& db) {
                // FORCE ends sessions still connected to the database, which would otherwise make
                // the drop fail. IF EXISTS covers a name that was chosen but never created.
                return QSqlQuery(db).exec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)")
                                              .arg(server_.database));
            });
        // Keeps the cleanup after the next test from dropping the same database again.
        server_ = {};
    }

    void outboxShowsEachTestWithItsStateAttemptsAndReason() {
        {
            QSqlDatabase db = QSqlDatabase::database(connection_);
            // Puts the three entries into three different states: the first sent, the second
            // refused, the third tried twice and still waiting.
            const QList<labarchive::OutboxEntry> queued = labarchive::LabOutbox::Entries(db);
            QCOMPARE(queued.size(), 3);
            QString error;
            QVERIFY(labarchive::LabOutbox::MarkSent(db, queued[0].id, &error));
            QVERIFY(labarchive::LabOutbox::MarkFailed(
                db, queued[1].id, QStringLiteral("value too long for type character varying(20)"),
                &error));
            QVERIFY(labarchive::LabOutbox::NoteAttempt(
                db, queued[2].id, QStringLiteral("connection refused"), &error));
            QVERIFY(labarchive::LabOutbox::NoteAttempt(db, queued[2].id,
                                                       QStringLiteral("timeout expired"), &error));
        }
        window_->pages().setCurrentWidget(&window_->outboxPage());
        // The entries were changed behind the window's back, so the page has to be told to read
        // them again.
        update();
        QCOMPARE(find<QLabel>("LStand")->text(), QStringLiteral("stand-a"));
        QTableWidget* grid = find<QTableWidget>("GridOutbox");
        QVERIFY(grid);
        QCOMPARE(grid->rowCount(), 3);
        struct Row {
            const char* state;
            const char* attempts;
            const char* reason;
            bool sentMoment;
        };
        // The third row shows that a noted attempt leaves the test in the queue, adds one to the
        // count and replaces the reason: after two attempts only "timeout expired" is left.
        const Row expected[] = {
            {"Отправлено", "1", "", true},
            {"Не принято", "1", "value too long for type character varying(20)", false},
            {"В очереди", "2", "timeout expired", false}};
        for (int r = 0; r < 3; ++r) {
            // Grid rows and entries() must run in the same order, since both are read with the
            // same index.
            QCOMPARE(grid->item(r, 1)->text().toLongLong(),
                     window_->outboxPage().entries()[r].measure);
            QCOMPARE(grid->item(r, 3)->text(), QString::fromUtf8(expected[r].state));
            QCOMPARE(grid->item(r, 4)->text(), QString::fromLatin1(expected[r].attempts));
            QCOMPARE(grid->item(r, 6)->text(), QString::fromUtf8(expected[r].reason));
            // Column 5 is filled only for the test that was sent.
            QCOMPARE(grid->item(r, 5)->text().isEmpty(), !expected[r].sentMoment);
            QVERIFY(!grid->item(r, 2)->text().isEmpty());
        }
        QCOMPARE(find<QLabel>("LOutboxCounts")->text(),
                 QStringLiteral("В очереди: 1   Отправлено: 1   Не принято: 1"));
        gui::test::Screenshot::save(*window_, QStringLiteral("base-outbox"));
        QCOMPARE(ui_.errors, QStringList());
    }

    void aServerThatCannotBeReachedLeavesTheFileShown() {
        window_->pages().setCurrentWidget(&window_->archivePage());
        QTableWidget* tests = find<QTableWidget>("GridMeasure");
        QCOMPARE(tests->rowCount(), 3);

        // Not set in the settings, then set to a port nothing listens on.
        choose("CBSource", QStringLiteral("Архив лаборатории"));
        // Errors add up over the test, so the second failure below is expected at index 1 of a
        // list of 2.
        QCOMPARE(ui_.errors.size(), 1);
        QVERIFY(ui_.errors[0].contains(QStringLiteral("сервер не задан")));
        labarchive::ServerAddress nowhere;
        nowhere.host = QStringLiteral("127.0.0.1");
        nowhere.port = 1;
        nowhere.database = QStringLiteral("provixm");
        nowhere.user = QStringLiteral("provixm");
        window_->archivePage().setLabArchive(nowhere);
        choose("CBSource", QStringLiteral("Архив лаборатории"));
        QCOMPARE(ui_.errors.size(), 2);
        QVERIFY(ui_.errors[1].contains(QStringLiteral("Архив лаборатории недоступен")));

        // After a failed switch the combo box must return to the stand's file too, so that what it
        // says matches the tests listed.
        QCOMPARE(window_->archivePage().source(), base::ArchivePage::Source::File);
        QCOMPARE(find<QComboBox>("CBSource")->currentText(), QStringLiteral("База данных стенда"));
        QCOMPARE(tests->rowCount(), 3);
        QVERIFY(tests->isColumnHidden(5));
        // isVisible() is true only if the parents are shown as well, which is why the archive page
        // was made current first.
        QVERIFY(find<QPushButton>("BDeleteMeasure")->isVisible());
        QVERIFY(!find<QComboBox>("CBStand")->isVisible());
        // Selecting a test still loads its 2 meters, so the page works on the file and does not
        // just keep old rows.
        tests->setCurrentCell(0, 0);
        QCOMPARE(find<QTableWidget>("GridPlaces")->rowCount(), 2);
    }

    void theLaboratoryArchiveIsBrowsedReadOnlyByStand() {
        if (!makeServer())
            QSKIP("PROVIXM_LABARCHIVE_URL is not set: scripts/test starts the private server");
        const QString other =
            makeStand(dir_->filePath(QStringLiteral("b.sqlite")), QStringLiteral("stand-b"), 2, 1);
        QVERIFY(!other.isEmpty());
        // Both stands go into one database: 3 tests of stand-a and 2 of stand-b make the 5 rows
        // expected below.
        QVERIFY(forward(file_, server_));
        QVERIFY(forward(other, server_));

        window_->pages().setCurrentWidget(&window_->archivePage());
        window_->archivePage().setLabArchive(server_);
        choose("CBSource", QStringLiteral("Архив лаборатории"));
        QCOMPARE(ui_.errors, QStringList());
        QCOMPARE(window_->archivePage().source(), base::ArchivePage::Source::LabArchive);
        QTableWidget* tests = find<QTableWidget>("GridMeasure");
        QCOMPARE(tests->rowCount(), 5);
        QVERIFY(!tests->isColumnHidden(5));
        QStringList stands;
        for (int r = 0; r < tests->rowCount(); ++r)
            stands << tests->item(r, 5)->text();
        QCOMPARE(stands.count(QStringLiteral("stand-a")), 3);
        QCOMPARE(stands.count(QStringLiteral("stand-b")), 2);
        QVERIFY(!find<QPushButton>("BDeleteMeasure")->isVisible());
        QVERIFY(!window_->archivePage().removeSelected());

        choose("CBStand", QStringLiteral("stand-b"));
        click("BFind");
        QCOMPARE(tests->rowCount(), 2);
        // One stand name for each listed row, not a list of distinct stands, hence the same name
        // twice.
        QCOMPARE(window_->archivePage().stands(), QVector<QString>({"stand-b", "stand-b"}));
        // The second row is the test of meter M1-1, while the CSV below begins with M2-1, the
        // other test of stand-b.
        tests->setCurrentCell(1, 0);
        QTableWidget* places = find<QTableWidget>("GridPlaces");
        QCOMPARE(places->rowCount(), 1);
        QCOMPARE(places->item(0, 1)->text(), QStringLiteral("M1-1"));
        QCOMPARE(find<QTableWidget>("GridResults")->rowCount(), 2);
        gui::test::Screenshot::save(*window_, QStringLiteral("base-labarchive"));

        QComboBox* templates = find<QComboBox>("CBTemplate");
        templates->setCurrentIndex(templates->findText(QStringLiteral("protocol.html")));
        const std::optional<QString> html = window_->archivePage().protocolHtml();
        QVERIFY(html);
        QVERIFY(html->contains(QStringLiteral("M1-1")));

        const QString csv = dir_->filePath(QStringLiteral("lab.csv"));
        QVERIFY(window_->archivePage().exportCsv(csv));
        QFile csvFile(csv);
        QVERIFY(csvFile.open(QIODevice::ReadOnly));
        // Lines end in CR LF; skipping empty parts drops the empty piece after the last line end,
        // which would spoil the count.
        const QStringList lines =
            QString::fromUtf8(csvFile.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 5); // the header, two tests of one meter with two points
        QVERIFY(lines[1].contains(QStringLiteral(";M2-1;")));

        // Back on the file: its own tests, deletable again.
        choose("CBSource", QStringLiteral("База данных стенда"));
        // The three rows show that neither the stand filter nor the server's tests carry over to
        // the file.
        QCOMPARE(tests->rowCount(), 3);
        QVERIFY(tests->isColumnHidden(5));
        QVERIFY(find<QPushButton>("BDeleteMeasure")->isVisible());
        QCOMPARE(ui_.errors, QStringList());
    }
};

// The class has Q_OBJECT in a .cpp file, so the generated .moc must be included after it.
QTEST_MAIN(LabArchivePageTest)
#include "labarchivepage_test.moc"
