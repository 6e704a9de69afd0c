/*
 * Rebuilds an interrupted automatic test from its journal header and saved points, then starts it
 * again at the point where it must go on. Configure makes the selections, and Prepare then checks
 * them against the journal and fills restored_ and row_. Start and ShowRestored depend on those
 * two, so they must come after a successful Prepare. A refusal by either of the first two does not
 * undo selections already made.
 */
#include "core/execution/journalresume.h"

#include "core/data/testpoint.h"
#include "core/execution/runjournal.h"
#include "core/execution/standcontroller.h"
#include "core/results/restoredpoint.h"
#include "core/session/regime.h"

#include <QDateTime>
#include <QJsonArray>
#include <QStringList>

namespace provixm::execution {

namespace {
const QString kType = QStringLiteral("type");
} // namespace

JournalResume::JournalResume(StandController& controller,
                             const data::RunJournalStore::Header& header)
    : c_(controller), header_(header) {
    // The points are read once, so later journal writes do not alter this object's counts.
    QSqlDatabase db = c_.Data().database();
    points_ = data::RunJournalStore::Points(db, header_.Key);
}

int JournalResume::PointsTotal() const {
    // Counted from the journal's own set-up, so the total is available for the offer before any
    // program is selected.
    return int(header_.Setup.value(QStringLiteral("points")).toArray().size());
}

int JournalResume::PointsDone() const {
    int done = 0;
    for (const data::RunJournalStore::PointState& p : points_)
        done += p.Done ? 1 : 0;
    return done;
}

QString JournalResume::OfferText() const {
    const QJsonObject& setup = header_.Setup;
    QStringList places;
    const QJsonArray used = setup.value(QStringLiteral("places")).toArray();
    // Places are stored as flags by index but shown from 1: true, false, true reads "1, 3".
    for (int i = 0; i < used.size(); ++i)
        if (used[i].toBool())
            places << QString::number(i + 1);
    // One arg() call fills the three texts in a single pass. The chained calls then each take the
    // lowest marker left, so their order must remain done, total, start time.
    return QStringLiteral("Найден незавершенный тест: %1, %2, места %3, выполнено точек %4 из %5, "
                          "начат %6. Продолжить?")
        .arg(setup.value(kType).toObject().value(QStringLiteral("PTip")).toString(),
             setup.value(QStringLiteral("programName")).toString(),
             places.join(QStringLiteral(", ")))
        .arg(PointsDone())
        .arg(PointsTotal())
        .arg(header_.Started.toLocalTime().toString(QStringLiteral("dd.MM.yyyy hh:mm")));
}

bool JournalResume::Configure(QString* why) {
    const QJsonObject& setup = header_.Setup;
    const QJsonObject type = setup.value(kType).toObject();
    // Type and program are found by key; the names stored in the journal serve only the messages.
    if (!c_.SelectTip(QString::number(type.value(QStringLiteral("PIndex")).toInteger()))) {
        *why = QStringLiteral("Тип прибора %1 удален после начала теста: продолжить нельзя")
                   .arg(type.value(QStringLiteral("PTip")).toString());
        return false;
    }
    if (!c_.SelectTest(QString::number(setup.value(QStringLiteral("programKey")).toInteger()))) {
        *why =
            QStringLiteral("Программа испытаний %1 удалена после начала теста: продолжить нельзя")
                .arg(setup.value(QStringLiteral("programName")).toString());
        return false;
    }
    const QJsonArray places = setup.value(QStringLiteral("places")).toArray();
    // A stored list shorter than three leaves the remaining places unused.
    std::array<bool, 3> inUse{};
    for (int i = 0; i < 3; ++i)
        inUse[i] = i < places.size() && places[i].toBool();
    c_.Window().SetCBUseCh(inUse);
    // The warm-up is not run again unless the operator asks for it.
    c_.Data().ADOHand().setValue(QStringLiteral("PProgon"), 0);
    c_.Data().postHand();
    session::Session& s = c_.Session();
    // A number in the journal means the delay was on, 0 included. Without one the delay is
    // switched off and the seconds keep their present value.
    s.setDelayBeforeMeasurement(setup.value(QStringLiteral("delay")).isDouble());
    if (s.delayBeforeMeasurement())
        s.setDelaySeconds(setup.value(QStringLiteral("delay")).toInt());
    // Both notifications come last, when all the selections above are in place.
    c_.Window().NotifyChanged();
    s.notifyChanged();
    return true;
}

bool JournalResume::Prepare(QString* why) {
    session::Session& s = c_.Session();
    const QJsonObject& setup = header_.Setup;
    // Without a stored regime number the present selection stays.
    if (setup.value(QStringLiteral("regime")).isDouble())
        c_.Modes().SelectRegime(
            session::RegimeFromNumber(setup.value(QStringLiteral("regime")).toInt()));
    s.setRGOutTelem(setup.value(QStringLiteral("telemetry")).toInt());
    // The whole object is compared, not just the key, so a type edited under the same key is
    // refused. Otherwise points measured before and after the break could belong to different type
    // data.
    if (RunJournal::TypeJson(s) != setup.value(kType).toObject()) {
        *why = QStringLiteral("тип прибора %1 изменен после начала теста: продолжить нельзя")
                   .arg(s.Stend.TypeName);
        return false;
    }
    // Array comparison respects order, so a moved, added or removed entry also counts as a change.
    if (RunJournal::PointsJson(s.Points.Rows()) !=
        setup.value(QStringLiteral("points")).toArray()) {
        *why = QStringLiteral("программа испытаний %1 изменена после начала теста: продолжить "
                              "нельзя")
                   .arg(c_.Data().currentTestName());
        return false;
    }
    // The first point not finished is measured again from its first value.
    restored_.clear();
    // Means that no start row has been found yet; resetting it lets Prepare be called again.
    row_ = -1;
    const QVector<data::TestPoint>& rows = s.Points.Rows();
    for (int i = 0; i < rows.size(); ++i) {
        const data::TestPoint& p = rows[i];
        // Warm-up rows are passed over but still count in the index: with a warm-up, a finished
        // point and an unfinished one, row_ becomes 2.
        if (p.PMode == data::PointKind::WarmUp)
            continue;
        // Finished points behind the first unfinished one are collected too, but ShowRestored and
        // Start use only those before row_.
        const auto it = points_.constFind(p.PNumPoint1);
        if (it != points_.constEnd() && it->Done)
            restored_.insert(p.PNumPoint1, RunJournal::RecordFromJson(it->Record));
        else if (row_ < 0)
            row_ = i;
    }
    // Every point was finished but the test not archived: its last point is measured again.
    if (row_ < 0 && !rows.isEmpty()) {
        // With three rows, all finished, row_ becomes 2. The old record is dropped because this
        // point gets new values.
        row_ = int(rows.size()) - 1;
        restored_.remove(rows[row_].PNumPoint1);
    }
    // Only a program without rows gets this far with no start row.
    if (row_ < 0) {
        *why = QStringLiteral("в программе испытаний нет точек");
        return false;
    }
    // Readings are optional. An index past the end of the const array yields an undefined value,
    // which converts to 0.
    if (setup.value(QStringLiteral("readings")).isArray()) {
        const QJsonArray r = setup.value(QStringLiteral("readings")).toArray();
        s.setMeterReadings({r[0].toDouble(), r[1].toDouble(), r[2].toDouble()});
    }
    // The journal is told to continue only after every check has passed, so a refused test does
    // not arm it.
    c_.Journal().ContinueNext(header_);
    s.notifyChanged();
    return true;
}

void JournalResume::ShowRestored() {
    session::Session& s = c_.Session();
    const QVector<data::TestPoint>& rows = s.Points.Rows();
    for (int i = 0; i < rows.size(); ++i) {
        const auto it = restored_.constFind(rows[i].PNumPoint1);
        // Rows from the start row on are left out even if a record exists, because the run goes on
        // from there.
        if (it != restored_.constEnd() && i < row_)
            results::ShowRestoredPoint(s, rows[i], *it);
    }
}

void JournalResume::Start() {
    QSqlDatabase db = c_.Data().database();
    QString error;
    data::RunJournalStore::NoteResumed(db, header_.Key, header_.LastWrite,
                                       QDateTime::currentDateTimeUtc(), &error);
    // Must precede ShowRestored below, since results shown before the start would be cleared by
    // it.
    c_.Run().ResumeFrom(row_);
    const QVector<data::TestPoint>& rows = c_.Session().Points.Rows();
    // Hands the finished records before the start row to the journal of the continued run, in row
    // order. A point without a record is skipped.
    for (int i = 0; i < row_ && i < rows.size(); ++i) {
        const auto it = restored_.constFind(rows[i].PNumPoint1);
        if (it != restored_.constEnd())
            c_.Journal().NoteRestored(rows[i].PNumPoint1, *it);
    }
    ShowRestored();
}

} // namespace provixm::execution
