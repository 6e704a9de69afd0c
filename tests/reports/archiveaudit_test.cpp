/*
 * Drives the archive fixture through real database writes and then reads the audit trail back to
 * see which events they left. The first test edits two datasets, archives a test, signs it and
 * deletes it, then compares the events by position, so the order of the writes is part of what it
 * expects. The second uses SQLite triggers that abort inserts to show that a write and its event
 * succeed or fail together. The acting account is set through a static call, so it outlives a
 * single call and has to be reset.
 */
#include "archivefixture.h"
#include "core/catalog/archivesearch.h"
#include "core/data/audittrail.h"
#include "core/reports/signrights.h"
#include "core/reports/testsignoff.h"

#include <QJsonDocument>
#include <QJsonObject>

using namespace provixm;
using namespace provixm::reports;
using provixm::reports::test::ArchiveTest;

namespace {

// The events of the file as "user action table name", oldest first.
QStringList Events(const QSqlDatabase& db) {
    QStringList out;
    for (const data::AuditEntry& e : data::AuditTrail::Read(db))
        out << QStringLiteral("%1 %2 %3 %4")
                   .arg(e.User, data::AuditTrail::ActionCode(e.What), e.Table, e.Name);
    return out;
}

// Text that is no JSON object gives an empty object, so an event without a "before" state can be
// checked with isEmpty().
QJsonObject Json(const QString& text) {
    return QJsonDocument::fromJson(text.toUtf8()).object();
}

// The account at work for one test; none again afterwards.
class ActorScope {
public:
    // The reset sits in the destructor so that it also runs when a failed ASSERT returns from the
    // test early.
    explicit ActorScope(const QString& name) { data::AuditTrail::SetActor(name); }
    ~ActorScope() { data::AuditTrail::SetActor(QString()); }
};

} // namespace

TEST_F(ArchiveTest, EveryWriteOfATestsLifeGoesToTheTrailUnderTheAccountAtWork) {
    const ActorScope actor(QStringLiteral("petrov"));
    QSqlDatabase db = dm->database();

    // The manual parameters and the protocol data, as the main and report windows post them.
    data::Dataset& hand = dm->ADOHand();
    ASSERT_TRUE(hand.first());
    // Read before the edit, because this value is the expected "before" state of the first event.
    const QVariant voltage = hand.value(QStringLiteral("PVoltage"));
    ASSERT_TRUE(hand.setValue(QStringLiteral("PVoltage"), 127.0));
    ASSERT_TRUE(hand.post()) << hand.lastError().toStdString();
    // A post that changes nothing is no event.
    ASSERT_TRUE(hand.setValue(QStringLiteral("PVoltage"), 127.0));
    // The post has to succeed although the value is already 127. That it adds no event shows only
    // in the count of five further down.
    ASSERT_TRUE(hand.post());
    data::Dataset& protocol = dm->ADOProtocolSetup();
    ASSERT_TRUE(protocol.first());
    ASSERT_TRUE(protocol.setValue(QStringLiteral("NumProtocol"), 77));
    ASSERT_TRUE(protocol.post());

    // Two of the three places are in use, which is why the archive event later lists two meter
    // numbers, "1001, 1002".
    sample::LoadFinishedTest(session, 2, {true, true, false});
    ReportData data;
    assembly->Build(AllChecked(), data);
    ASSERT_TRUE(assembly->WriteArchive(data));
    ASSERT_TRUE(session.ArchivedMeasure);
    // The key is copied out now because the event names and the removal below are built from it.
    const qint64 key = *session.ArchivedMeasure;
    ASSERT_TRUE(assembly->Sign()) << (ui.errors.isEmpty() ? "" : ui.errors.last().toStdString());
    QString error;
    ASSERT_TRUE(catalog::ArchiveSearch(db).remove({key}, QStringLiteral("не тот счетчик"), &error))
        << error.toStdString();

    const QString test = QStringLiteral("Испытание %1").arg(key);
    // Deleting the test takes its sign-off with it.
    EXPECT_FALSE(TestSignOff::Of(db, key));
    const QStringList events = Events(db);
    // Two posts, one archive write, one signature and one delete make five. The check is an ASSERT
    // because the lines below index into the list.
    ASSERT_EQ(events.size(), 5) << events.join('\n').toStdString();
    EXPECT_EQ(events[0], "petrov change THand Ручной режим");
    EXPECT_EQ(events[1], "petrov change TProtocol Данные для протокола");
    EXPECT_EQ(events[2], "petrov archive TMeasure " + test);
    // Only the prefix is compared here; the signer is checked against the current user in the
    // event's JSON below.
    EXPECT_TRUE(events[3].startsWith("petrov sign TMeasure Поверитель: ")) << events[3].toStdString();
    EXPECT_EQ(events[4], "petrov delete TMeasure " + test);

    const QList<data::AuditEntry> all = data::AuditTrail::Read(db);
    // Only the changed column, with its value before and after.
    EXPECT_EQ(Json(all[0].Before), (QJsonObject{{"PVoltage", QJsonValue::fromVariant(voltage)}}));
    EXPECT_EQ(Json(all[0].After), (QJsonObject{{"PVoltage", 127.0}}));
    EXPECT_EQ(Json(all[1].After), (QJsonObject{{"NumProtocol", 77}}));
    EXPECT_EQ(Json(all[2].After).value("PNumber").toString(), "1001, 1002");
    // Archiving creates the test, so there is no earlier state to record.
    EXPECT_TRUE(Json(all[2].Before).isEmpty());
    EXPECT_EQ(Json(all[3].After).value("PSigner").toString(), SignRights::CurrentUser());
    EXPECT_FALSE(Json(all[3].After).value("PHash").toString().isEmpty());
    // The deleted test's row before, and why.
    EXPECT_TRUE(Json(all[4].Before).contains("PPointerTip"));
    EXPECT_EQ(Json(all[4].After).value("PWhy").toString(), "не тот счетчик");
}

TEST_F(ArchiveTest, AWriteThatFailsLeavesNoEventAndAnEventThatFailsUndoesTheWrite) {
    QSqlDatabase db = dm->database();
    // A failed archive write.
    ASSERT_TRUE(Exec("create trigger refuse before insert on TResult begin select "
                     "raise(abort, 'forced failure'); end"));
    sample::LoadFinishedTest(session, 2, {true, false, false});
    ReportData data;
    assembly->Build(AllChecked(), data);
    // The trigger aborts the insert of a result row, and the write has to report this as a
    // failure.
    EXPECT_FALSE(assembly->WriteArchive(data));
    // Dropped here because the next trigger takes the same name.
    ASSERT_TRUE(Exec("drop trigger refuse"));
    EXPECT_TRUE(Events(db).isEmpty());

    // The trail refuses its event: the manual parameters stay unwritten and still edited.
    ASSERT_TRUE(data::AuditTrail::Ensure(db, nullptr));
    // SQLite can't create a trigger on a table that does not exist, so Ensure() has to come first.
    ASSERT_TRUE(Exec("create trigger refuse before insert on TAuditEvent begin select "
                     "raise(abort, 'trail full'); end"));
    data::Dataset& hand = dm->ADOHand();
    ASSERT_TRUE(hand.first());
    const double before = hand.value(QStringLiteral("PVoltage")).toDouble();
    ASSERT_TRUE(hand.setValue(QStringLiteral("PVoltage"), before + 10));
    EXPECT_FALSE(hand.post());
    // The trigger's own text has to reach the caller through lastError().
    EXPECT_TRUE(hand.lastError().contains("trail full")) << hand.lastError().toStdString();
    EXPECT_TRUE(hand.isEditing());
    EXPECT_DOUBLE_EQ(Scalar("select PVoltage from THand").toDouble(), before);
    // Nor is a test archived without its event.
    EXPECT_FALSE(assembly->WriteArchive(data));
    // Zero covers both refused archive writes of this test, the one stopped at TResult and the one
    // stopped at the trail.
    EXPECT_EQ(Count("TMeasure"), 0);
    ASSERT_TRUE(Exec("drop trigger refuse"));
    // No value is set again: the edit kept by the failed post is what gets written now, so the
    // stored value becomes before + 10.
    EXPECT_TRUE(hand.post());
    EXPECT_DOUBLE_EQ(Scalar("select PVoltage from THand").toDouble(), before + 10);
}
