/*
 * Runs an automatic verification program on the stand without a window, from option checks to
 * archive and protocols. Start() checks what it can before opening the port, and TakeJournal()
 * decides whether the run is a new test or continues an interrupted one, whose settings then
 * replace the options. When the stand answers, StandAnswered() starts or resumes the test, and a
 * timer shows the progress. The stop sequence leads through StopDone() to Finish(), which prints
 * the summary, writes the outputs, settles the journal and emits done(). Its decisions rest on
 * started_, finished_, operatorStop_ and stopReason_, so these must be set before it runs.
 */
#include "headlessrun.h"

#include "core/execution/journalresume.h"
#include "core/execution/runjournal.h"

#include <QJsonArray>
#include <QSqlDatabase>

#include "outputpaths.h"
#include "progressline.h"
#include "runsummary.h"

#include "core/data/dbfile.h"
#include "core/link/linkidlewait.h"
#include "core/reports/finishedtestreport.h"
#include "core/reports/protocoltemplate.h"
#include "core/reports/templatefolder.h"
#include "reports_render/pdffileoutput.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>

namespace provixm::runner {

namespace {
// Real time allowed for the stand's mode report after the reset.
constexpr int kModeReportMs = 10000;
// Half a second between two looks at the progress; on a terminal each one redraws the line.
constexpr int kProgressMs = 500;
} // namespace

// The answers, readings and consent given in the options are handed to operator_ up front, since
// nobody sits at a window to be asked. The connections made here carry the run once Start() has
// opened the port.
HeadlessRun::HeadlessRun(RunOptions options, QTextStream& out, QTextStream& err, bool terminal,
                         QObject* parent)
    : QObject(parent), options_(std::move(options)), out_(out), err_(err), terminal_(terminal),
      operator_({options_.Answer, options_.ReadingsBefore, options_.ReadingsAfter,
                 options_.AcceptExpiredReference},
                [this](const QString& line) { Print(line); }),
      controller_(std::make_unique<execution::StandController>(operator_)) {
    modeTimeout_.setSingleShot(true);
    connect(&modeTimeout_, &QTimer::timeout, this,
            [this] { Fail(NoStand, QStringLiteral("установка не прислала сообщение о режиме")); });
    connect(&progress_, &QTimer::timeout, this, &HeadlessRun::ShowProgress);
    execution::RunControl& run = controller_->Run();
    // A completed program and a broken-off one both end in the stop sequence; this flag is how
    // StopDone() and Finish() tell them apart.
    connect(&run, &execution::RunControl::testFinished, this, [this] { finished_ = true; });
    connect(&run, &execution::RunControl::stopSequenceDone, this, &HeadlessRun::StopDone);
    connect(&controller_->Link(), &link::StandLink::portLost, this, &HeadlessRun::LineLost);
    replyWatch_ = ReplyWatch::ForSession(controller_->Link(), options_.ReplyTimeoutSeconds,
                                         controller_->Session());
    connect(replyWatch_.get(), &ReplyWatch::replyOverdue, this, &HeadlessRun::ReplyOverdue);
    // A stored result or a changed live cell (a running register reading) is progress.
    connect(&controller_->Session(), &session::Session::pointResultChanged, replyWatch_.get(),
            &ReplyWatch::NoteProgress);
    connect(&controller_->Session().GridTest, &session::CellGrid::cellChanged, replyWatch_.get(),
            &ReplyWatch::NoteProgress);
    // The progress ends with the test: the stop clears the live grid.
    connect(&run, &execution::RunControl::stopped, this, [this] { progress_.stop(); });
    // Without a terminal the line of the current point is refreshed on each cell change, so values
    // that arrive between two timer ticks are not lost. Once the point has moved on, lastLine_ is
    // left alone: it still holds the previous point, which ShowProgress() has yet to print.
    connect(&controller_->Session().GridTest, &session::CellGrid::cellChanged, this, [this] {
        const session::Session& s = controller_->Session();
        if (!terminal_ && s.testRunning() && ProgressLine::PointText(s) == lastPoint_)
            lastLine_ = ProgressLine::Render(s, controller_->Run().Clocks().TTimeActive());
    });
    // Each stand error is shown once per point and place, and kept for the JSON file.
    connect(&controller_->Results().StandError(), &results::StandErrorHandler::standError, this,
            [this](int code, int channel) {
                // Record() gives no line for an error that needs no showing, so nothing is printed
                // then.
                if (const auto line = standErrors_.Record(controller_->Session(), code, channel))
                    Print(*line);
            });
    // A journal that cannot be written costs the test nothing but its continuation after a crash.
    connect(&controller_->Journal(), &execution::RunJournal::writeFailed, this,
            [this](const QString& why) {
                // Writes can go on failing for the whole test, so only the first failure is
                // reported.
                if (!journalWarned_)
                    Print(QStringLiteral("Журнал теста не записан: %1").arg(why));
                journalWarned_ = true;
            });
    // The total time is kept here: the stop sets the clock back to 0.
    connect(&controller_->Session().LTime, &session::TextState::textChanged, this, [this] {
        // Taking the maximum survives the reset: after 125 seconds the stop brings the clock to 0,
        // and max(125, 0) keeps 125 for the JSON file.
        elapsed_ = std::max(elapsed_, controller_->Run().Clocks().ElapsedSeconds());
    });
}

// A progress line on a terminal has no newline, so it is first wiped with a carriage return and
// the erase-to-end-of-line sequence; otherwise the tail of a longer progress line would show
// behind the text. The next progress line is drawn below.
void HeadlessRun::Print(const QString& line) {
    if (progressShown_ && terminal_)
        out_ << "\r\x1b[K";
    progressShown_ = false;
    out_ << line << "\n";
    out_.flush();
}

void HeadlessRun::Fail(int status, const QString& why) {
    Finish(status, why);
}

// The order matters. PrepareProtocols() fills templatePaths_ for the output check, the file is
// examined before it is opened, and TakeJournal() needs the open database but must come before
// SelectTip(), because it may replace the type, program and places. The port comes after all
// these, so a bad setup is found before a test begins. Failures here can emit done() before
// Start() returns.
void HeadlessRun::Start() {
    execution::StandController& c = *controller_;
    session::Session& s = c.Session();
    s.Time.factor = options_.TimeScale;
    // False means that the failure has already been reported through Fail().
    if (!PrepareProtocols())
        return;
    if (const QString why = OutputPaths::Check(options_, templatePaths_); !why.isEmpty())
        return Fail(BadOptions, why);
    // A damaged or read-only file would lose the test at its end: refused before the port.
    if (const QStringList problems = data::DbFile::CheckForWork(options_.Db); !problems.isEmpty())
        return Fail(NoData, QStringLiteral("база данных %1 не годится: %2")
                                .arg(options_.Db, problems.join(QStringLiteral("; "))));
    if (!c.OpenDatabase(options_.Db))
        return Fail(NoData, QStringLiteral("не удалось открыть базу данных ") + options_.Db);
    // False means that the run has ended, or will end as soon as the link is idle; nothing more
    // may be started here.
    if (!TakeJournal())
        return;
    if (!c.SelectTip(options_.Type))
        return Fail(NoData, QStringLiteral("нет типа прибора ") + options_.Type);
    if (QString why; !c.SelectTest(options_.Program, &why))
        return Fail(NoData, why);

    // The main window's configuration: places, warm-up, delay before measurement.
    c.Window().SetCBUseCh(options_.Places);
    data::Dataset& hand = c.Data().ADOHand();
    // Written even when the warm-up is off, so that the flag left in the record by an earlier run
    // does not switch it on. The time and percentages are written only when they are wanted.
    hand.setValue(QStringLiteral("PProgon"), int(options_.WarmUp));
    if (options_.WarmUp) {
        hand.setValue(QStringLiteral("PTimeSProgon"), options_.WarmUpSeconds);
        hand.setValue(QStringLiteral("PPerUProgon"), options_.WarmUpPercentU);
        hand.setValue(QStringLiteral("PPerIProgon"), options_.WarmUpPercentI);
    }
    if (!c.Data().postHand())
        return Fail(NoData, QStringLiteral("не удалось записать параметры прогрева"));
    s.setDelayBeforeMeasurement(options_.DelaySeconds.has_value());
    s.setDelaySeconds(options_.DelaySeconds.value_or(1));

    if (!c.Connect(options_.Port))
        return Fail(NoStand, c.Port().Busy()
                                 ? QStringLiteral("порт занят другой программой: ") + options_.Port
                                 : QStringLiteral("порт недоступен: ") + options_.Port);
    Print(QStringLiteral("Порт %1 открыт, сброс установки").arg(options_.Port));
    // The automatic action becoming enabled is taken as the stand's answer to the reset. started_
    // keeps a later enabling from starting the test again.
    connect(&s.AAutoMistake, &session::ControlState::enabledChanged, this, [this](bool on) {
        if (on && !started_)
            StandAnswered();
    });
    modeTimeout_.start(kModeReportMs);
}

// Returns true if Start() should go on: either no test is unfinished and none was asked for, or
// the unfinished one is to be resumed and the options agree with it. In the other cases it sees to
// the end of the run itself and returns false. An unfinished test is not passed over silently: the
// user must resume or discard it.
bool HeadlessRun::TakeJournal() {
    execution::StandController& c = *controller_;
    QSqlDatabase db = c.Data().database();
    const std::optional<data::RunJournalStore::Header> unfinished =
        data::RunJournalStore::Unfinished(db);
    // Discarding is a job of its own: the run ends here with Finished, before the port is opened,
    // and no new test follows.
    if (options_.DiscardJournal) {
        QString error;
        if (!data::RunJournalStore::Close(db, data::RunJournalStore::State::Abandoned, &error)) {
            Fail(NoData, QStringLiteral("журнал не закрыт: ") + error);
            return false;
        }
        Print(unfinished ? QStringLiteral("Незавершенный тест от %1 закрыт без продолжения")
                               .arg(unfinished->Started.toLocalTime().toString(
                                   QStringLiteral("dd.MM.yyyy hh:mm")))
                         : QStringLiteral("Незавершенного теста нет"));
        Finish(Finished, QString());
        return false;
    }
    // The usual case, a new test in a database with nothing left open.
    if (!unfinished && !options_.Resume)
        return true;
    if (!unfinished) {
        Fail(NotStarted, QStringLiteral("в базе данных %1 нет незавершенного теста для "
                                        "продолжения")
                             .arg(options_.Db));
        return false;
    }
    const QJsonObject& setup = unfinished->Setup;
    const QJsonObject type = setup.value(QStringLiteral("type")).toObject();
    if (!options_.Resume) {
        // The stand may still be energised by the test that was cut off: it is reset first.
        const QString why =
            QStringLiteral("в базе данных есть незавершенный тест (%1, %2, начат %3): продолжите "
                           "его с --resume или закройте с --discard-journal")
                .arg(type.value(QStringLiteral("PTip")).toString(),
                     setup.value(QStringLiteral("programName")).toString(),
                     unfinished->Started.toLocalTime().toString(QStringLiteral("dd.MM.yyyy hh:mm")));
        // If the port cannot be opened there is nothing to reset through, and the user gets the
        // same refusal, which matters more than the port.
        if (!c.Connect(options_.Port)) {
            Fail(NotStarted, why);
            return false;
        }
        // The refusal waits until the reset has left the link, so false is returned while the end
        // of the run is still pending.
        link::WhenLinkIdle(this, c.Link(), 1000, [this, why] { Fail(NotStarted, why); });
        return false;
    }
    // The options that name the test must name the journal's.
    const QString typeKey = QString::number(type.value(QStringLiteral("PIndex")).toInteger());
    // Type and program may be given by key or by name, so the keys are turned into text for
    // comparison. For a journal with type key 12, both "12" and the type's name are accepted.
    const QString programKey =
        QString::number(setup.value(QStringLiteral("programKey")).toInteger());
    // Starts as all false, so a place that the journal does not list counts as not in use.
    std::array<bool, 3> places{};
    const QJsonArray journalPlaces = setup.value(QStringLiteral("places")).toArray();
    for (int i = 0; i < 3 && i < journalPlaces.size(); ++i)
        places[i] = journalPlaces[i].toBool();
    // An option left empty agrees with any journal. The places always hold some value, so they are
    // compared only if PlacesGiven says that the user chose them.
    if ((!options_.Type.isEmpty() && options_.Type != typeKey &&
         options_.Type != type.value(QStringLiteral("PTip")).toString()) ||
        (!options_.Program.isEmpty() && options_.Program != programKey &&
         options_.Program != setup.value(QStringLiteral("programName")).toString()) ||
        (options_.PlacesGiven && options_.Places != places)) {
        Fail(BadOptions, QStringLiteral("незавершенный тест: %1, %2; --type, --program и --places "
                                        "должны называть его")
                             .arg(type.value(QStringLiteral("PTip")).toString(),
                                  setup.value(QStringLiteral("programName")).toString()));
        return false;
    }
    // From here the journal's own keys stand in the options, so the selections in Start() pick the
    // interrupted test even if the user named neither type nor program.
    options_.Type = typeKey;
    options_.Program = programKey;
    options_.Places = places;
    // The warm-up is not run again unless asked for; the delay and output stay the test's.
    if (!options_.WarmUpGiven)
        options_.WarmUp = false;
    // A delay given on the command line wins; otherwise the journal's is taken, provided it holds
    // a number there.
    if (!options_.DelaySeconds && setup.value(QStringLiteral("delay")).isDouble())
        options_.DelaySeconds = setup.value(QStringLiteral("delay")).toInt();
    options_.Telemetry = setup.value(QStringLiteral("telemetry")).toInt();
    if (setup.value(QStringLiteral("regime")).isDouble())
        options_.Regime = session::RegimeFromNumber(setup.value(QStringLiteral("regime")).toInt());
    // This is what makes StandAnswered() resume the test instead of starting it from the first
    // point.
    resumed_ = unfinished;
    return true;
}

// Loads and checks every template before the test, so that a missing or unsuitable one is found
// now and not after the whole program has run. On success templatePaths_ holds one path per
// protocol in the order of options_.Protocols; Report() relies on the shared index.
bool HeadlessRun::PrepareProtocols() {
    // A bare file name is looked up in the Report folder of the working directory.
    const reports::TemplateFolder folder(QDir::currentPath());
    // Any regime other than MeterError is treated as a converter error measurement.
    const auto kind = options_.Regime == session::Regime::MeterError
                          ? reports::MeasureKind::MeterError
                          : reports::MeasureKind::ConverterError;
    for (const RunOptions::Protocol& p : options_.Protocols) {
        // A name with a slash is used as a path as it stands: "./a" is taken from the working
        // directory, while "a" is looked up in the template folder.
        const QString path =
            p.Template.contains(QLatin1Char('/')) ? p.Template : folder.path(p.Template);
        reports::ProtocolTemplate t;
        if (!QFileInfo(path).isFile() || !t.load(path)) {
            Fail(ReportFailed, QStringLiteral("нет шаблона протокола или он не читается: ") + path);
            return false;
        }
        if (!t.isValid()) {
            Fail(ReportFailed,
                 QStringLiteral("шаблон протокола %1 с ошибкой: %2").arg(path, t.errorText()));
            return false;
        }
        if (!reports::TemplateFolder::accepts(t.sectionNames(),
                                              session::WorkingMode::AutoVerification, kind)) {
            Fail(ReportFailed, QStringLiteral("шаблон протокола %1 не подходит для режима "
                                              "определения погрешности %2")
                                   .arg(path, options_.Regime == session::Regime::MeterError
                                                  ? QStringLiteral("счетчика")
                                                  : QStringLiteral("преобразователя")));
            return false;
        }
        // Only the folder is checked, as the PDF itself is written after the test.
        const QFileInfo pdf(p.Pdf);
        if (!pdf.absoluteDir().exists()) {
            Fail(ReportFailed, QStringLiteral("нет папки для файла протокола ") + p.Pdf);
            return false;
        }
        templatePaths_ << path;
    }
    return true;
}

// Runs once, on the stand's first answer. The mode must be entered before the regime is chosen,
// and both before the start. Since started_ is already true, a failure in the later steps still
// prints the summary and writes the JSON file.
void HeadlessRun::StandAnswered() {
    modeTimeout_.stop();
    started_ = true;
    execution::StandController& c = *controller_;
    session::Session& s = c.Session();
    Print(s.Lmode.Text().trimmed());
    if (!c.Modes().AAutoMistakeExecute())
        return Fail(NotStarted, QStringLiteral("режим автоматической поверки не начат"));
    if (!c.Modes().SelectRegime(options_.Regime))
        return Fail(NotStarted, options_.Regime == session::Regime::MeterError
                                    ? QStringLiteral("тип прибора не допускает режим "
                                                     "определения погрешности счетчика")
                                    : QStringLiteral("тип прибора не допускает режим "
                                                     "определения погрешности преобразователя"));
    s.setRGOutTelem(options_.Telemetry);
    Print(QStringLiteral("%1: %2, программа %3")
              .arg(c.Window().Caption.Text(), s.Stend.TypeName, c.Data().currentTestName()));
    if (resumed_) {
        // Prepare() has to succeed before StartRow() and Start() are used. If it fails, the
        // message points to --discard-journal.
        execution::JournalResume resume(c, *resumed_);
        if (QString why; !resume.Prepare(&why))
            return Fail(NotStarted, why + QStringLiteral(", закройте тест с --discard-journal"));
        Print(QStringLiteral("Продолжение теста, прерванного %1, с точки %2")
                  .arg(resumed_->LastWrite.toLocalTime().toString(
                      QStringLiteral("dd.MM.yyyy hh:mm:ss")))
                  .arg(s.Points.Rows()[resume.StartRow()].PNumPoint1));
        resume.Start();
    } else {
        c.Run().AGoExecute();
    }
    // A disabled stop action alone does not prove a failed start: the test may already have
    // finished or begun its stop inside the call above.
    if (!s.AStop.Enabled() && !finished_ && !c.Run().Stopping())
        return Fail(NotStarted, QStringLiteral("тест не запущен"));
    // Progress and the watch for a silent stand begin only with a running test; before that
    // modeTimeout_ guards the wait.
    progress_.start(kProgressMs);
    replyWatch_->Start();
}

// Ends at once, as a stop sequence could not reach the stand. Results received so far still go
// into the summary and the JSON file.
void HeadlessRun::LineLost() {
    Finish(NoStand, QStringLiteral("связь с установкой потеряна: порт %1 недоступен")
                        .arg(options_.Port));
}

// The stop action is enabled only while there is something to stop, so a late timeout does not
// begin a second stop. stopReason_ is set first because StopDone() takes its message from it.
void HeadlessRun::ReplyOverdue(int seconds) {
    if (ended_ || !controller_->Session().AStop.Enabled())
        return;
    stopReason_ = QStringLiteral("установка не ответила за %1 с: тест остановлен").arg(seconds);
    Print(QStringLiteral("Установка не отвечает %1 с, остановка теста").arg(seconds));
    controller_->Run().AStopExecute();
}

// On a terminal one line is redrawn in place, and the erase sequence after it removes what is left
// of a longer previous line. Elsewhere, say in a log, a line is printed only on a change of point:
// when a tick finds point 4 after point 3, the stored line of point 3 goes out. The last point has
// no successor, so Finish() prints its line.
void HeadlessRun::ShowProgress() {
    const session::Session& s = controller_->Session();
    if (terminal_) {
        out_ << "\r" << ProgressLine::Render(s, controller_->Run().Clocks().TTimeActive())
             << "\x1b[K";
        out_.flush();
        progressShown_ = true;
        return;
    }
    // Without a terminal each point gets one line, printed as it is left, with its last values.
    const QString point = ProgressLine::PointText(s);
    // lastLine_ is empty on the first tick, when there is no earlier point to print.
    if (point != lastPoint_ && !lastLine_.isEmpty())
        Print(lastLine_);
    lastPoint_ = point;
    lastLine_ = ProgressLine::Render(s, controller_->Run().Clocks().TTimeActive());
}

void HeadlessRun::Stop() {
    if (ended_)
        return;
    // Set even if a stop is already under way, and before AStopExecute(): Finish() uses it to
    // close the journal, so that the test is not offered for continuation.
    operatorStop_ = true;
    execution::RunControl& run = controller_->Run();
    if (controller_->Session().AStop.Enabled()) {
        Print(QStringLiteral("Остановка теста"));
        run.AStopExecute();
    } else if (!run.Stopping()) {
        // Nothing is running and no stop is in progress, so no signal would come to end the run.
        Finish(Stopped, QStringLiteral("остановлено оператором"));
    }
}

// operatorStop_ is not set here, so whether the journal is closed depends on an earlier Stop() or
// on the test having finished.
void HeadlessRun::Abort() {
    if (ended_)
        return;
    link::ResetStandThenEnd(this, controller_->Link(), [this] {
        Finish(Interrupted, QStringLiteral("прервано: установка сброшена"));
    });
}

// A stop sequence before the stand has answered does not end the run, hence the check of started_.
void HeadlessRun::StopDone() {
    if (!started_ || ended_)
        return;
    // The closing ">" goes out before the program ends.
    link::StandLink& link = controller_->Link();
    // The status is chosen when the link is idle, not now. A finished test wins over any stop;
    // after it a silent stand's reason goes before the operator's, so a stop asked for during that
    // sequence does not hide the cause.
    auto end = [this] {
        if (finished_)
            Finish(Finished, QString());
        else
            Finish(Stopped, !stopReason_.isEmpty() ? stopReason_
                            : operatorStop_       ? QStringLiteral("тест остановлен оператором")
                                                  : QStringLiteral("тест остановлен"));
    };
    link::WhenLinkIdle(this, link, 1000, end);
}

// The first end wins, and done() is emitted once. The summary and JSON file come first, then
// archive and protocols, then the journal, whose fate depends on whether the archive was saved.
// The exit status can only get worse on the way: Finished may turn into ReportFailed or NoData,
// but a failure never becomes a success.
void HeadlessRun::Finish(int status, const QString& why) {
    if (ended_)
        return;
    ended_ = true;
    progress_.stop();
    replyWatch_->Stop();
    modeTimeout_.stop();
    const session::Session& s = controller_->Session();
    // The line of the last point, which ShowProgress() prints only when another point follows.
    if (!terminal_ && !lastLine_.isEmpty())
        Print(lastLine_);
    if (started_) {
        Print(QString());
        Print(RunSummary::PointTable(s, terminal_));
        Print(RunSummary::VerdictText(RunSummary::Verdicts(s)));
    }
    bool jsonFailed = false;
    if (!options_.Json.isEmpty() && started_) {
        QFile f(options_.Json);
        QJsonObject json = RunSummary::Json(s, controller_->Data().currentTestName(), finished_,
                                            elapsed_, operator_.log());
        json.insert(QStringLiteral("standErrors"), standErrors_.Json());
        // The flush is part of the check because write() may only fill the buffer, and a full disk
        // would show up later, when the file is closed.
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            f.write(QJsonDocument(json).toJson()) < 0 || !f.flush())
            jsonFailed = true;
    }
    // A copy, because the reason changes if the archive, a protocol or the JSON file fails after a
    // finished test.
    QString failure = why;
    const bool reportAsked = options_.Archive || !options_.Protocols.empty();
    // A JSON file that could not be written costs the finished test neither its archive nor
    // its protocols.
    if (status == Finished && reportAsked) {
        // Only a finished test is archived or printed. The result replaces the status, so a failed
        // report makes the whole run fail.
        status = Report();
        if (status != Finished)
            failure = QStringLiteral("архив или протокол не записаны");
    } else if (started_ && reportAsked) {
        Print(QStringLiteral("Тест не завершен: в архив не сохранено, протокол не напечатан"));
    }
    // A test ended without an archive asked for, or stopped by the operator, is not continued
    // later; one cut off by a silent stand or a lost line, or whose archive failed, can be.
    if (controller_->Journal().Active() && !s.ArchiveSaved() &&
        ((finished_ && !options_.Archive) || operatorStop_)) {
        // For example, a finished test whose archive failed has Archive set and operatorStop_
        // false: this block is skipped and the journal stays open for --resume.
        QSqlDatabase db = controller_->Data().database();
        QString error;
        data::RunJournalStore::Close(db, data::RunJournalStore::State::Abandoned, &error);
        controller_->Journal().Ended();
    }
    if (jsonFailed) {
        err_ << "provixm-run: не удалось записать " << options_.Json << "\n";
        // An earlier failure keeps its own status and reason; the line about the JSON file is
        // printed either way.
        if (status == Finished) {
            status = NoData;
            failure = QStringLiteral("файл JSON не записан");
        }
    }
    if (status != Finished)
        err_ << "provixm-run: " << failure << "\n";
    err_.flush();
    emit done(status);
}

// The archive comes first, and its failure ends the method before any protocol is written. The
// same report object and options serve all the runs; only the fields that differ are changed
// between them.
int HeadlessRun::Report() {
    reports::FinishedTestReport report(controller_->Session(), controller_->Data());
    reports::FinishedTestReport::Options o;
    o.Numbers = options_.Numbers;
    if (options_.Archive) {
        o.Archive = true;
        if (!report.run(o)) {
            Print(QStringLiteral("Тест не сохранен в архив ") + options_.Db);
            return ReportFailed;
        }
        Print(QStringLiteral("Тест сохранен в архив ") + options_.Db);
    }
    // Cleared so that the protocol runs below do not save the test to the archive again.
    o.Archive = false;
    for (size_t i = 0; i < options_.Protocols.size(); ++i) {
        const QString& pdf = options_.Protocols[i].Pdf;
        // The protocol as PDF/A with its title, operator and meters in the file's metadata.
        reports_render::PdfFileOutput output(pdf);
        // The same index as in options_.Protocols, which holds because PrepareProtocols() added
        // one path for each. The cast is for Qt's signed list index.
        o.TemplatePath = templatePaths_[qsizetype(i)];
        // Points to a local of this pass, so the output must not be used after the loop body ends;
        // it is set anew for each protocol.
        o.Output = &output;
        if (!report.run(o)) {
            Print(
                QStringLiteral("Протокол по шаблону %1 не записан в %2").arg(o.TemplatePath, pdf));
            // The first failure stops the loop. PDFs already written and the archive entry are
            // left in place.
            return ReportFailed;
        }
        Print(QStringLiteral("Протокол по шаблону %1: %2")
                  .arg(QFileInfo(o.TemplatePath).fileName(), pdf));
    }
    return Finished;
}

} // namespace provixm::runner
