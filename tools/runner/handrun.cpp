/*
 * Runs one manual measurement on the stand from start to exit status, driven by signals on the
 * event loop. Start() loads the database and instrument type and opens the port; once the manual
 * action becomes enabled, StandAnswered() writes the parameters and starts the measurement. Table
 * rows and finished energy outputs are then printed and counted until CountReached() holds, and
 * EndMeasurement() asks for the stop. The stop sequence comes back through StopDone() to Finish(),
 * the one place that emits done(). The flags started_, stopping_, reached_ and ended_ tell late
 * signals which phase the run is in, so a new handler must check them too.
 */
#include "handrun.h"

#include "core/link/linkidlewait.h"
#include "headlessrun.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

namespace provixm::runner {

namespace {

// Counted by a QTimer in real milliseconds, so TimeScale does not shorten or stretch these 10
// seconds.
constexpr int kModeReportMs = 10000;

// Indexed by session::ToNumber(regime), so the order must follow the regime numbers, and a new
// regime needs its entry here or the lookup reads past the array. The literals are UTF-8 and need
// fromUtf8().
const char* const kRegimeNames[] = {"Измерение мощности", "Определение погрешности счетчика",
                                    "Определение погрешности преобразователя",
                                    "Калибратор мощности", "Выдача энергии"};

// Fixed notation with three decimals and a point whatever the locale: 1.23456 gives "1.235".
QString number(double x) {
    return QString::number(x, 'f', 3);
}

// Any channel other than 1 and 2 falls through to the third table, so callers must keep to 1..3.
const session::ResultTable& table(const session::Session& s, int channel) {
    return channel == 1 ? s.RXchan1 : channel == 2 ? s.RXchan2 : s.RXchan3;
}

} // namespace

// operator_ is declared before controller_ in the class, so it exists when the controller is built
// with it and is destroyed after it. Its callback goes through Print(), which needs out_, and that
// is declared earlier still. Keep this member order.
HandRun::HandRun(RunOptions options, QTextStream& out, QTextStream& err, QObject* parent)
    : QObject(parent), options_(std::move(options)), out_(out), err_(err),
      operator_({}, [this](const QString& line) { Print(line); }),
      controller_(std::make_unique<execution::StandController>(operator_)) {
    modeTimeout_.setSingleShot(true);
    connect(&modeTimeout_, &QTimer::timeout, this, [this] {
        Finish(HeadlessRun::NoStand, QStringLiteral("установка не прислала сообщение о режиме"));
    });
    session::Session& s = controller_->Session();
    // The signal carries only the row index, so each connection captures its own place number.
    for (int n = 1; n <= 3; ++n)
        connect(&s.RXchan(n), &session::ResultTable::rowAppended, this,
                [this, n](int index) { RowAppended(n, index); });
    connect(&s, &session::Session::stateChanged, this, &HandRun::EnergyProgress);
    connect(&s, &session::Session::fieldChanged, this, &HandRun::ResultKindChanged);
    execution::RunControl& run = controller_->Run();
    // Set on the signal rather than in Stop(), so a stop begun by the count, the operator or a
    // silent stand is marked the same way.
    connect(&run, &execution::RunControl::stopped, this, [this] { stopping_ = true; });
    connect(&run, &execution::RunControl::stopSequenceDone, this, &HandRun::StopDone);
    replyWatch_ = ReplyWatch::ForSession(controller_->Link(), options_.ReplyTimeoutSeconds,
                                         controller_->Session());
    connect(replyWatch_.get(), &ReplyWatch::replyOverdue, this, &HandRun::ReplyOverdue);
    // A value in a channel table or a changed live cell (a running amount) is progress.
    for (int n = 1; n <= 3; ++n)
        connect(&s.RXchan(n), &session::ResultTable::rowAppended, replyWatch_.get(),
                &ReplyWatch::NoteProgress);
    connect(&s.GridTest, &session::CellGrid::cellChanged, replyWatch_.get(),
            &ReplyWatch::NoteProgress);
    // No stop sequence is tried here: with the port gone no command could reach the stand, so the
    // run ends at once.
    connect(&controller_->Link(), &link::StandLink::portLost, this, [this] {
        Finish(HeadlessRun::NoStand,
               QStringLiteral("связь с установкой потеряна: порт %1 недоступен").arg(options_.Port));
    });
}

void HandRun::Print(const QString& line) {
    out_ << line << "\n";
    out_.flush();
}

// Data is checked before the port is opened, so a wrong database or type ends the run without
// touching the stand. Those failures emit done() from inside this call, so done() must be
// connected before Start(). On success the method only arms the wait for the stand; the
// measurement starts in StandAnswered().
void HandRun::Start() {
    execution::StandController& c = *controller_;
    session::Session& s = c.Session();
    s.Time.factor = options_.TimeScale;
    if (!c.OpenDatabase(options_.Db))
        return Finish(HeadlessRun::NoData,
                      QStringLiteral("не удалось открыть базу данных ") + options_.Db);
    if (!c.SelectTip(options_.Type))
        return Finish(HeadlessRun::NoData, QStringLiteral("нет типа прибора ") + options_.Type);
    c.Window().SetCBUseCh(options_.Places);
    // The delay is switched on by the presence of the option; without it the seconds are still
    // set, to 1.
    s.setDelayBeforeMeasurement(options_.DelaySeconds.has_value());
    s.setDelaySeconds(options_.DelaySeconds.value_or(1));
    if (!c.Connect(options_.Port))
        return Finish(HeadlessRun::NoStand, QStringLiteral("порт недоступен: ") + options_.Port);
    Print(QStringLiteral("Порт %1 открыт, сброс установки").arg(options_.Port));
    // The manual action becoming enabled is taken as the stand's answer. started_ lets only the
    // first such change start a measurement, as the action may be enabled again later.
    connect(&s.AHand, &session::ControlState::enabledChanged, this, [this](bool on) {
        if (on && !started_)
            StandAnswered();
    });
    modeTimeout_.start(kModeReportMs);
}

// Fills the manual parameter record from the options and posts it. Voltage and current left out of
// the options fall back to Unom and Inom of the selected type, so SelectTip() must have run
// before. The first field that is refused ends the method with false and nothing is posted.
bool HandRun::WriteHand() {
    const RunOptions::Source& h = options_.Hand;
    data::Dataset& hand = controller_->Data().ADOHand();
    const session::TStend& stend = controller_->Session().Stend;
    const std::pair<const char*, QVariant> values[] = {
        {"PVoltage", h.Voltage.value_or(stend.Unom)},
        {"PTok", h.Current.value_or(stend.Inom)},
        {"PPerU", h.PercentU},
        {"PPerI", h.PercentI},
        {"PPhaseUA", int(h.Phases[0])},
        {"PPhaseUB", int(h.Phases[1])},
        {"PPhaseUC", int(h.Phases[2])},
        {"PPhaseIA", int(h.Phases[3])},
        {"PPhaseIB", int(h.Phases[4])},
        {"PPhaseIC", int(h.Phases[5])},
        {"PKM", h.Km},
        {"PLC", h.LC},
        {"PFreq", h.Frequency},
        {"PFregIn", int(h.ExternalSync)},
        {"PFictive", int(h.Fictive)},
        {"PTimeS", options_.TimeS},
        {"PDop", options_.ErrorMax},
        {"PDopMin", options_.ErrorMin},
        {"PkEnergy", options_.EnergyKWh},
    };
    for (const auto& [field, value] : values)
        if (!hand.setValue(QString::fromLatin1(field), value))
            return false;
    return controller_->Data().postHand();
}

void HandRun::StandAnswered() {
    modeTimeout_.stop();
    // Set before the steps that can still fail: from here on Finish() writes the JSON file, even
    // when the measurement does not start.
    started_ = true;
    execution::StandController& c = *controller_;
    session::Session& s = c.Session();
    Print(s.Lmode.Text().trimmed());
    // The manual mode comes first, then the regime and its choices, then the parameter record;
    // AGoExecute() comes last so that it finds them all in place.
    if (!c.Modes().AHandExecute())
        return Finish(HeadlessRun::NotStarted, QStringLiteral("ручной режим не начат"));
    if (!c.Modes().SelectRegime(options_.Regime))
        return Finish(HeadlessRun::NotStarted,
                      QStringLiteral("тип прибора не допускает режим \"%1\"")
                          .arg(QString::fromUtf8(kRegimeNames[session::ToNumber(options_.Regime)])));
    s.setRGOutTelem(options_.Telemetry);
    // The one time choice goes into both settings, whatever the regime.
    s.setRGtimePower(options_.TimeChoice);
    s.setRGTimePreobr(options_.TimeChoice);
    s.setRGKalib(options_.Kalib);
    if (!WriteHand())
        return Finish(HeadlessRun::NoData, QStringLiteral("не удалось записать параметры"));
    Print(QStringLiteral("%1: %2, %3")
              .arg(c.Window().Caption.Text(), s.Stend.TypeName,
                   QString::fromUtf8(kRegimeNames[session::ToNumber(options_.Regime)])));
    c.Run().AGoExecute();
    // An enabled stop action is the sign that the start was accepted.
    if (!s.AStop.Enabled())
        return Finish(HeadlessRun::NotStarted, QStringLiteral("измерение не запущено"));
    // Started only now: until the stand's first answer modeTimeout_ does the waiting.
    replyWatch_->Start();
}

void HandRun::ReplyOverdue(int seconds) {
    if (ended_ || stopping_ || !controller_->Session().AStop.Enabled())
        return;
    // Must be set before AStopExecute(), since StopDone() reads it to choose both the status and
    // the message.
    stopReason_ = QStringLiteral("установка не ответила за %1 с: измерение остановлено").arg(seconds);
    Print(QStringLiteral("Установка не отвечает %1 с, остановка").arg(seconds));
    controller_->Run().AStopExecute();
}

// Prints the new row, then checks the count. The mark "!" needs both limits to be present, and a
// value equal to a limit is not marked: with limits -1 and 1, 1.0 is plain and 1.001 is marked.
void HandRun::RowAppended(int channel, int index) {
    const session::ResultRow& row = controller_->Session().RXchan(channel).Rows().at(index);
    QString line = QStringLiteral("Место %1: №%2 %3  среднее %4  СКО %5")
                       .arg(channel)
                       .arg(row.ID)
                       .arg(number(row.Result), number(row.Middle), number(row.SKO));
    // A value outside its limits is marked as the channel table paints it.
    if (row.max && row.min && (row.Result > *row.max || row.Result < *row.min))
        line += QStringLiteral("  !");
    // Printed before the count is checked, so the row that completes the count appears above the
    // stop message.
    Print(line);
    if (CountReached())
        EndMeasurement();
}

// Called on every change of session state, so it prints only when the text of the amount cell is
// not empty and differs from the last one printed.
void HandRun::EnergyProgress() {
    const session::Session& s = controller_->Session();
    if (options_.Regime != session::Regime::Energy || !started_ || stopping_ || ended_)
        return;
    const QString shown = s.GridTest.Text(1, 0);
    if (!shown.isEmpty() && shown != lastEnergy_) {
        lastEnergy_ = shown;
        Print(QStringLiteral("Место 1: %1 кВт*ч").arg(shown));
    }
}

// Every entry into the finished state is one output's end, whether the stand reported progress
// before it or not; it is taken once the message that ended the output has been handled.
void HandRun::ResultKindChanged(session::SessionField field) {
    if (field != session::SessionField::ResultKind || options_.Regime != session::Regime::Energy ||
        controller_->Session().ResultKind() != session::ResultKind::CounterFinished)
        return;
    QTimer::singleShot(0, this, &HandRun::OutputEnded);
}

void HandRun::OutputEnded() {
    // Checked here because the call was queued: a stop or the end of the run can come between the
    // signal and this moment.
    if (!started_ || stopping_ || ended_ || reached_)
        return;
    // With a count of 2, the first end makes outputs_ 1 and the next output is started below; the
    // second makes it 2 and the measurement is stopped. Without a count the outputs go on until
    // Stop().
    ++outputs_;
    Print(QStringLiteral("Выдача энергии %1 закончена").arg(outputs_));
    if (CountReached()) {
        EndMeasurement();
        return;
    }
    // The next amount, as the operator's "Начать/Продолжить тест" starts it.
    if (controller_->Session().AGo.Enabled())
        controller_->Run().AGoExecute();
}

// The slowest place decides. With a count of 5 and places 1 and 3 in use, 5 and 4 rows give false;
// the fifth row of place 3 gives true, and place 2 is skipped.
bool HandRun::CountReached() const {
    if (!options_.Count)
        return false;
    const session::Session& s = controller_->Session();
    if (options_.Regime == session::Regime::Energy)
        return outputs_ >= *options_.Count;
    // Without this flag a session with no place in use would pass the loop and count as complete.
    bool any = false;
    for (int n = 1; n <= 3; ++n) {
        if (!s.Stend.inUse(n))
            continue;
        any = true;
        if (table(s, n).RowCount() < *options_.Count)
            return false;
    }
    return any;
}

// Rows can still arrive after the count is reached, and reached_ keeps them from asking for a
// second stop. Count is dereferenced unchecked because both callers come here after CountReached()
// returned true, which needs a count.
void HandRun::EndMeasurement() {
    if (reached_ || stopping_)
        return;
    reached_ = true;
    Print(QStringLiteral("Получено результатов: %1, остановка").arg(*options_.Count));
    controller_->Run().AStopExecute();
}

// A running measurement is stopped and ends through StopDone(). If the stop sequence is already
// under way nothing is done, as it will end the run itself. With nothing to stop the run finishes
// here.
void HandRun::Stop() {
    if (ended_)
        return;
    if (controller_->Session().AStop.Enabled() && !stopping_) {
        Print(QStringLiteral("Остановка"));
        controller_->Run().AStopExecute();
    } else if (!controller_->Run().Stopping()) {
        Finish(options_.Count ? HeadlessRun::Stopped : HeadlessRun::Finished,
               QStringLiteral("остановлено оператором"));
    }
}

// Does not wait for the stop sequence. ended_ stays false until the callback runs, so another end
// may come first; the later Finish() then does nothing.
void HandRun::Abort() {
    if (ended_)
        return;
    link::ResetStandThenEnd(this, controller_->Link(), [this] {
        Finish(HeadlessRun::Interrupted, QStringLiteral("прервано: установка сброшена"));
    });
}

// With a count of 5, an operator's stop after 3 rows leaves reached_ false and gives Stopped; the
// same stop without a count gives Finished.
void HandRun::StopDone() {
    if (!started_ || ended_)
        return;
    // Without a count the operator's stop is the measurement's end; a silent stand's never is.
    const int status = stopReason_.isEmpty() && (reached_ || !options_.Count)
                           ? HeadlessRun::Finished
                           : HeadlessRun::Stopped;
    const QString why = stopReason_.isEmpty() ? QStringLiteral("измерение остановлено") : stopReason_;
    link::StandLink& link = controller_->Link();
    auto end = [this, status, why] { Finish(status, why); };
    // done() may end the program, so it waits until the last commands have left the link. The
    // lambda holds copies of status and why, which are gone by the time it runs.
    link::WhenLinkIdle(this, link, 1000, end);
}

// Gives three entries in the order 1, 2, 3 even for places not in use; "inUse" tells an idle place
// from one that has no results yet.
QJsonArray HandRun::ChannelRows(const session::Session& session) {
    QJsonArray places;
    for (int n = 1; n <= 3; ++n) {
        QJsonArray rows;
        for (const session::ResultRow& r : table(session, n).Rows()) {
            QJsonObject row{
                {"ID", r.ID}, {"Result", r.Result}, {"Middle", r.Middle}, {"SKO", r.SKO}};
            // A missing limit is written as JSON null, so both keys are present in every row.
            row.insert("max", r.max ? QJsonValue(*r.max) : QJsonValue());
            row.insert("min", r.min ? QJsonValue(*r.min) : QJsonValue());
            rows.append(row);
        }
        places.append(QJsonObject{{"place", n},
                                  {"inUse", session.Stend.inUse(n)},
                                  {"table", QStringLiteral("RXchan%1").arg(n)},
                                  {"rows", rows}});
    }
    return places;
}

// Several ends can race, such as a lost port during a stop; ended_ lets the first one through, so
// done() is emitted once and the first status wins.
void HandRun::Finish(int status, const QString& why) {
    if (ended_)
        return;
    ended_ = true;
    modeTimeout_.stop();
    replyWatch_->Stop();
    const session::Session& s = controller_->Session();
    if (!options_.Json.isEmpty() && started_) {
        QJsonObject json{
            {"mode", "manual"},
            {"type", s.Stend.TypeName},
            {"regime", QString::fromUtf8(kRegimeNames[session::ToNumber(options_.Regime)])},
            {"countReached", reached_},
            {"channels", ChannelRows(s)},
            {"messages", QJsonArray::fromStringList(operator_.log())}};
        if (options_.Regime == session::Regime::Energy)
            json.insert("outputs", outputs_);
        QFile f(options_.Json);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            f.write(QJsonDocument(json).toJson()) < 0) {
            err_ << "provixm-run: не удалось записать " << options_.Json << "\n";
            // Only a success is turned into NoData; a run that failed earlier keeps the status of
            // its own cause.
            if (status == HeadlessRun::Finished)
                status = HeadlessRun::NoData;
        }
    }
    if (status != HeadlessRun::Finished)
        err_ << "provixm-run: " << why << "\n";
    err_.flush();
    // Last on purpose: a directly connected slot runs inside this call and may end the program, so
    // the streams are flushed before it.
    emit done(status);
}

} // namespace provixm::runner
