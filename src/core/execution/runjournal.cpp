/*
 * Turns the progress of a running test into JSON and hands it to a writer object that lives on its
 * own thread. TestStarted creates that writer on first use, takes the set-up and opens or adopts a
 * journal; from then on the session's signals lead to PointChanged and ReadingsChanged, which
 * queue writes while active_ is set. Queued calls run in the order they were posted, so a journal
 * is opened before its first record arrives. ContinueNext has to come before TestStarted and
 * NoteRestored after it, because TestStarted clears the per-point state. Ended stops the queuing
 * but leaves the thread running for the next test.
 */
#include "core/execution/runjournal.h"

#include "core/data/tdm.h"
#include "core/execution/journalwriter.h"
#include "core/execution/testwindowstate.h"
#include "core/session/session.h"

#include <QDateTime>
#include <cstdio>
#include <cstdlib>

namespace provixm::execution {

namespace {

// Long doubles kept to the last digit, so that a continued test's means are the same.
QString Exact(long double x) {
    char buf[64];
    // 21 significant digits are enough to bring back a long double with a 64-bit mantissa bit for
    // bit; the longest such text is about 30 characters, well inside the buffer.
    std::snprintf(buf, sizeof buf, "%.21Lg", x);
    return QString::fromLatin1(buf);
}

// A missing entry, or one that is not a JSON string, gives an empty text and so 0.
long double FromExact(const QJsonValue& v) {
    const QByteArray text = v.toString().toLatin1();
    return text.isEmpty() ? 0 : std::strtold(text.constData(), nullptr);
}

// The numbers of a record pass through Exact and become strings, since a JSON number in Qt is a
// double and would lose the last digits of a long double.
template <typename T, typename F> QJsonArray Three(const std::array<T, 3>& a, F f) {
    return QJsonArray{f(a[0]), f(a[1]), f(a[2])};
}

} // namespace

RunJournal::RunJournal(session::Session& session, data::TDM& tdm, TestWindowState& window,
                       QObject* parent)
    : QObject(parent), session_(session), tdm_(tdm), window_(window) {
    connect(&session_, &session::Session::pointResultChanged, this, &RunJournal::PointChanged);
    connect(&session_, &session::Session::fieldChanged, this, [this](session::SessionField f) {
        if (f == session::SessionField::MeterReadings)
            ReadingsChanged();
    });
}

RunJournal::~RunJournal() {
    // Without a writer the thread was never started, so there is nothing to wait for. The blocking
    // call must come before quit(): it is queued behind the pending writes, which would be left
    // undone if the event loop ended first.
    if (writer_) {
        // Every queued write reaches the disk, and the writer's connection closes on its thread.
        QMetaObject::invokeMethod(
            writer_, [w = writer_] { w->closeConnection(); }, Qt::BlockingQueuedConnection);
        // The writer may be deleted from this thread only once its own thread has finished, hence
        // wait() before delete.
        thread_.quit();
        thread_.wait();
        delete writer_;
    }
}

QJsonObject RunJournal::TypeJson(const session::Session& s) {
    const session::TStend& t = s.Stend;
    return {{"PIndex", t.TypeIndex},
            {"PTip", t.TypeName},
            {"PIdentificator", t.Identifier},
            {"PMaker", t.Maker},
            {"PClassT", t.AccuracyClass},
            {"PUnom", t.Unom},
            {"PInom", t.Inom},
            {"PReductRate", t.ReductRate},
            {"PIdentReductRate", t.ReductRateUnit},
            {"PCenaDel", t.DivisionValue},
            {"PImax", t.Imax},
            {"PDiapason", t.Diapason},
            {"PInstrument", t.Instrument}};
}

QJsonArray RunJournal::PointsJson(const QVector<data::TestPoint>& rows) {
    QJsonArray out;
    for (const data::TestPoint& p : rows) {
        // The array index therefore does not match the row index: a warm-up row followed by two
        // points gives two entries. PNumPoint1 identifies the point, and Setup keeps the warm-up
        // under its own key.
        if (p.PMode == data::PointKind::WarmUp)
            continue;
        out.append(QJsonObject{{"PNumPoint1", p.PNumPoint1},
                               {"PPersentU", p.PPersentU},
                               {"PPhaseUA", p.PPhaseUA},
                               {"PPhaseUB", p.PPhaseUB},
                               {"PPhaseUC", p.PPhaseUC},
                               {"PPersentI", p.PPersentI},
                               {"PPhaseIA", p.PPhaseIA},
                               {"PPhaseIB", p.PPhaseIB},
                               {"PPhaseIC", p.PPhaseIC},
                               {"PKM", p.PKM},
                               {"PLC", p.PLC},
                               {"PFrequency", p.PFrequency},
                               {"PTimeS", p.PTimeS},
                               {"PMeasureMax", p.PMeasureMax},
                               {"PMeasureMin", p.PMeasureMin},
                               {"PCountMeasure", p.PCountMeasure},
                               {"PEnergy", p.PEnergy},
                               {"PTarif", p.PTarif},
                               {"PMode", data::ToNumber(p.PMode)}});
    }
    return out;
}

QJsonObject RunJournal::RecordJson(const session::PointRecord& r) {
    return {{"value", Three(r.ValueResult, Exact)},
            {"mean", Three(r.MeanResult, Exact)},
            {"sko", Three(r.SkoResult, Exact)},
            {"sum", Three(r.SumResult, Exact)},
            {"sumSq", Three(r.SumSqResult, Exact)},
            {"count", Three(r.CountResult, [](int n) { return QJsonValue(n); })},
            {"done", r.PointDone}};
}

// The inverse of RecordJson. A missing key or a short array leaves the defaults of PointRecord in
// the places it does not cover, and entries after the third are ignored.
session::PointRecord RunJournal::RecordFromJson(const QJsonObject& json) {
    session::PointRecord r;
    auto three = [&json](const char* key, std::array<long double, 3>& out) {
        const QJsonArray a = json.value(QLatin1String(key)).toArray();
        for (int i = 0; i < 3 && i < a.size(); ++i)
            out[i] = FromExact(a[i]);
    };
    three("value", r.ValueResult);
    three("mean", r.MeanResult);
    three("sko", r.SkoResult);
    three("sum", r.SumResult);
    three("sumSq", r.SumSqResult);
    const QJsonArray count = json.value(QStringLiteral("count")).toArray();
    for (int i = 0; i < 3 && i < count.size(); ++i)
        r.CountResult[i] = count[i].toInt();
    r.PointDone = json.value(QStringLiteral("done")).toBool();
    return r;
}

QJsonObject RunJournal::Setup() const {
    const session::Session& s = session_;
    // An absent program key, delay or regime is stored as null, so these keys are present in every
    // set-up; "warmUp" and "readings" are left out altogether when they do not apply.
    QJsonObject setup{
        {"workingMode", session::ToNumber(s.WorkingMode())},
        {"type", TypeJson(s)},
        {"programKey", tdm_.currentTestKey() ? QJsonValue(*tdm_.currentTestKey()) : QJsonValue()},
        {"programName", tdm_.currentTestName()},
        {"points", PointsJson(s.Points.Rows())},
        {"places", QJsonArray{window_.CBUseCh()[0], window_.CBUseCh()[1], window_.CBUseCh()[2]}},
        {"delay", s.delayBeforeMeasurement() ? QJsonValue(s.delaySeconds()) : QJsonValue()},
        {"regime", s.checkedRegime() ? QJsonValue(int(*s.checkedRegime())) : QJsonValue()},
        {"telemetry", s.RGOutTelem()}};
    if (const std::optional<data::HandRow> hand = tdm_.hand(); hand && hand->PProgon)
        setup.insert(QStringLiteral("warmUp"), QJsonObject{{"seconds", hand->PTimeSProgon},
                                                           {"percentU", hand->PPerUProgon},
                                                           {"percentI", hand->PPerIProgon}});
    if (s.meterReadingsEntered())
        setup.insert(QStringLiteral("readings"),
                     Three(s.MeterReadings(), [](double x) { return QJsonValue(x); }));
    return setup;
}

void RunJournal::TestStarted() {
    if (!session::IsJournaled(session_.WorkingMode()))
        return;
    if (!writer_) {
        // Created without a parent, because Qt refuses to move an object that has one to another
        // thread; the destructor deletes it instead.
        writer_ = new JournalWriter(tdm_.fileName());
        writer_->moveToThread(&thread_);
        connect(writer_, &JournalWriter::failed, this, &RunJournal::writeFailed);
        thread_.start();
    }
    counts_.clear();
    done_.clear();
    // Taken for a continued test too, although adopt() gets only the key: ReadingsChanged later
    // sends this whole object.
    setup_ = Setup();
    if (continuing_) {
        // Copied out before the reset, as the lambda runs later on the writer's thread. The reset
        // makes the key serve one start only.
        const qint64 key = *continuing_;
        continuing_.reset();
        QMetaObject::invokeMethod(writer_, [w = writer_, key] { w->adopt(key); });
    } else {
        QMetaObject::invokeMethod(writer_, [w = writer_, setup = setup_] { w->begin(setup); });
    }
    active_ = true;
}

void RunJournal::ContinueNext(const data::RunJournalStore::Header& header) {
    continuing_ = header.Key;
}

// Asks only when neither a continuation is pending nor a journal of this run is active, and an
// unfinished one is found in the database.
bool RunJournal::MayBeginNew() {
    // This program's own test, stopped and started again, is replaced as it always was.
    if (continuing_ || active_)
        return true;
    QSqlDatabase db = tdm_.database();
    const std::optional<data::RunJournalStore::Header> kept = data::RunJournalStore::Unfinished(db);
    if (!kept)
        return true;
    return session_.ui().askYesNo(
        QStringLiteral("Незавершенный тест от %1 будет закрыт без продолжения. Начать новый тест?")
            .arg(kept->Started.toLocalTime().toString(QStringLiteral("dd.MM.yyyy hh:mm"))),
        QStringLiteral("Подтверждение"), session::MessageIcon::Question);
}

// Seeds the count so that only later values are queued: with 5 restored, a record with count 5
// adds no value and one with count 6 adds one.
void RunJournal::NoteRestored(int point, const session::PointRecord& record) {
    counts_[point] = record.CountResult;
    done_.insert(point);
}

void RunJournal::PointFinished(int point) {
    if (!active_)
        return;
    // Marked before PointChanged, so that the record it queues already carries done = true. With
    // unchanged counts no value is added again.
    done_.insert(point);
    PointChanged(point);
}

void RunJournal::Ended() {
    active_ = false;
    continuing_.reset();
}

// An empty call queued behind the writes returns only after they have run. Calling this on the
// writer's own thread would deadlock.
void RunJournal::Drain() {
    if (!writer_)
        return;
    QMetaObject::invokeMethod(
        writer_, [] {}, Qt::BlockingQueuedConnection);
}

void RunJournal::PointChanged(int point) {
    if (!active_ || point < 0 || !session_.PointResults.Contains(point))
        return;
    const session::PointRecord& r = session_.PointResults[point];
    // A point seen for the first time gets three zeros here, so its first count of 1 is already a
    // new value.
    std::array<int, 3>& seen = counts_[point];
    for (int i = 0; i < 3; ++i) {
        // With 2 seen and a count of 3, the current value is queued once, under the place number i
        // + 1. The double is enough for the list of values, since the record queued below keeps
        // the full precision.
        if (r.CountResult[i] > seen[i] && r.ValueResult[i] != session::PointRecord::kNotMeasured) {
            const double value = double(r.ValueResult[i]);
            QMetaObject::invokeMethod(
                writer_, [w = writer_, point, i, value] { w->addValue(point, i + 1, value); });
        }
        // Follows the count downwards as well: after a point is measured anew from 0, its next
        // count of 1 is again higher than the one seen.
        seen[i] = r.CountResult[i];
    }
    // A point is done when the test has left it, not with its first value.
    QMetaObject::invokeMethod(writer_,
                              [w = writer_, point, json = RecordJson(r),
                               done = done_.contains(point)] { w->writePoint(point, json, done); });
}

void RunJournal::ReadingsChanged() {
    if (!active_)
        return;
    if (session_.meterReadingsEntered())
        setup_.insert(QStringLiteral("readings"),
                      Three(session_.MeterReadings(), [](double x) { return QJsonValue(x); }));
    // The lambda holds its own copy of the set-up, so a later change to setup_ cannot reach a
    // write still waiting in the queue.
    QMetaObject::invokeMethod(writer_, [w = writer_, setup = setup_] { w->updateSetup(setup); });
}

} // namespace provixm::execution
