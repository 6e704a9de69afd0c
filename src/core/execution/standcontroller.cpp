/*
 * Builds the object graph of one stand and connects its parts. Messages from the stand leave the
 * link either directly or through the message rules and end in the result dispatcher or the run
 * control; the run control in turn reports starts and finished points to the journal. The
 * remaining methods are the front end's entry points: open the database, connect the port, and
 * select a meter type and a program by moving the current row of the shared datasets.
 */
#include "standcontroller.h"

#include "core/data/laboratorysettings.h"
#include "core/data/programname.h"
#include "core/data/referencestandards.h"

#include <algorithm>

namespace provixm::execution {

StandController::StandController(session::OperatorInterface& ui, QObject* parent)
    : StandController(ui, std::make_unique<data::SettingsAccessor>(), nullptr, nullptr, parent) {}

// The settings are held by reference, so the caller's object must outlive the controller.
StandController::StandController(session::OperatorInterface& ui, data::SettingsAccessor& settings,
                                 QObject* parent)
    : StandController(ui, nullptr, &settings, nullptr, parent) {}

StandController::StandController(session::OperatorInterface& ui, link::StandPort& standPort,
                                 QObject* parent)
    : StandController(ui, std::make_unique<data::SettingsAccessor>(), nullptr, &standPort,
                      parent) {}

// Creates settings of its own only when none are given, which keeps the rule of the private
// constructor that one of the two is present.
StandController::StandController(session::OperatorInterface& ui, data::SettingsAccessor* settings,
                                 link::StandPort* standPort, QObject* parent)
    : StandController(ui, settings ? nullptr : std::make_unique<data::SettingsAccessor>(), settings,
                      standPort, parent) {}

// The other constructors all end here. Either ownSettings or settings must be set, since settings_
// is bound to one of them. Members are initialised in the order of their declaration, so
// ownSettings_, session_, tdm_ and port_ have to stay declared before the members that take
// references to them.
StandController::StandController(session::OperatorInterface& ui,
                                 std::unique_ptr<data::SettingsAccessor> ownSettings,
                                 data::SettingsAccessor* settings, link::StandPort* standPort,
                                 QObject* parent)
    : QObject(parent), ownSettings_(std::move(ownSettings)),
      settings_(settings ? *settings : *ownSettings_), session_(ui), tdm_(ui),
      link_(standPort ? *standPort : port_, session_.Time),
      rules_(session_, link_),
      rows_(session_, tdm_.ADOTestBuf()), run_(session_, link_, tdm_, window_, rows_),
      dispatcher_(session_, link_, run_), modes_(session_, tdm_, window_, rows_),
      testWindow_(session_, tdm_, window_, modes_, run_, settings_),
      mainWindowLife_(session_, tdm_, link_, mainWindow_, window_, settings_),
      hand_(session_, tdm_), fictive_(session_, tdm_), journal_(session_, tdm_, window_),
      references_(tdm_, settings_, session_) {
    port_.setStandDefaults();
    // The reference standards are asked first; if they refuse, the journal is not asked at all.
    run_.SetStartCheck([this] { return references_.mayStart() && journal_.MayBeginNew(); });
    LoadLaboratorySettings();
    // A test takes the laboratory's settings in force when it starts and keeps them to its end.
    connect(&run_, &RunControl::testStarted, this, &StandController::LoadLaboratorySettings);
    using link::StandLink;
    // Results pass through the message rules first, whereas stand errors, mode reports and the
    // clearing of the error display go from the link straight to the dispatcher.
    connect(&rules_, &MessageRules::resultReceived, &dispatcher_,
            &results::ResultDispatcher::HandleResultMessage);
    connect(&link_, &StandLink::standErrorReceived, &dispatcher_,
            &results::ResultDispatcher::HandleStandError);
    connect(&link_, &StandLink::standModeReceived, &dispatcher_,
            &results::ResultDispatcher::ShowStandMode);
    connect(&link_, &StandLink::errorDisplayCleared, &dispatcher_,
            &results::ResultDispatcher::ClearErrorDisplay);
    connect(&rules_, &MessageRules::goEnableRequested, this,
            [this] { session_.AGo.SetEnabled(true); });
    connect(&rules_, &MessageRules::navigationUpdateRequested, &run_,
            &RunControl::UpdateNavigation);
    connect(&rules_, &MessageRules::countdownRequested, &run_, &RunControl::StartCountdown);
    connect(&link_, &StandLink::standResetDone, &run_, &RunControl::RestartAfterReset);
    connect(&rules_, &MessageRules::lineLost, &run_, &RunControl::StopLineLost);
    // A test of working mode 1 or 2 is journaled from its start until it is archived or the
    // operator declines to archive it.
    connect(&run_, &RunControl::testStarted, &journal_, &RunJournal::TestStarted);
    connect(&run_, &RunControl::pointFinished, &journal_, &RunJournal::PointFinished);
    connect(&testWindow_, &TestWindowLifecycle::closedUnarchived, this, [this] {
        // QSqlDatabase is a handle, so this copy works on the same connection as the data module.
        QSqlDatabase db = tdm_.database();
        QString error;
        data::RunJournalStore::Close(db, data::RunJournalStore::State::Abandoned, &error);
        journal_.Ended();
    });
    connect(&session_, &session::Session::fieldChanged, this, [this](session::SessionField f) {
        // Only a change to true ends the journal entry: closing the test window sets the flag back
        // to false, and that must not count as an archived test.
        if (f == session::SessionField::ArchiveSaved && session_.ArchiveSaved())
            journal_.Ended();
    });
}

StandController::~StandController() = default;

// Runs at construction, when the database may not be open yet, and again at each test start. There
// it is connected ahead of the journal's TestStarted, and Qt calls direct connections in the order
// they were made, so the journal finds the session already refreshed. Without an open database or
// a meter in use, the class from the settings stays.
void StandController::LoadLaboratorySettings() {
    const data::LaboratorySettings lab = data::LaboratorySettings::Load(settings_);
    session_.Uncertainty = lab.Uncertainty;
    session_.DecisionRule = lab.Rule;
    // The reference meter the stand uses now gives its own class.
    if (tdm_.database().isOpen())
        for (const data::ReferenceStandard& s : data::ReferenceStandards::InUse(tdm_.database()))
            if (s.Kind == QLatin1String("meter"))
                session_.Uncertainty.ReferenceClass = s.AccuracyClass;
}

bool StandController::OpenDatabase(const QString& fileName) {
    if (!tdm_.DataModuleCreate(fileName))
        return false;
    tdm_.ensureHandRow();
    return true;
}

// True means that the port is open and the reset has been handed to the link, not that the stand
// has answered.
bool StandController::Connect(const QString& portName) {
    if (!link_.OpenPort(portName))
        return false;
    link_.Transmit(">");
    return true;
}

// A number is tried as a key first and as a name second: "101" selects the row with PIndex 101 if
// there is one, otherwise the row named "101". Text that is no number, or too large for 64 bits,
// goes straight to the name.
bool StandController::SelectRow(data::Dataset& dataset, const QString& nameColumn,
                                const QString& keyOrName) {
    bool isKey = false;
    const qint64 key = keyOrName.toLongLong(&isKey);
    if (isKey && dataset.locate(QStringLiteral("PIndex"), key))
        return true;
    return dataset.locate(nameColumn, keyOrName);
}

bool StandController::SelectTip(const QString& keyOrName) {
    return SelectRow(tdm_.ADOTipStend1(), QStringLiteral("PTip"), keyOrName);
}

bool StandController::SelectTest(const QString& keyOrName, QString* why) {
    data::Dataset& tests = tdm_.ADOTest1();
    bool isKey = false;
    const qint64 key = keyOrName.toLongLong(&isKey);
    if (isKey && tests.locate(QStringLiteral("PIndex"), key))
        return true;
    // All rows are searched instead of stopping at the first match, because a second match makes
    // the name ambiguous.
    QList<int> rows;
    QList<qint64> keys;
    for (int row = 0; row < tests.count(); ++row)
        if (data::ProgramName::Same(tests.value(row, QStringLiteral("PNameTable")).toString(),
                                    keyOrName)) {
            rows << row;
            keys << tests.value(row, QStringLiteral("PIndex")).toLongLong();
        }
    if (rows.size() == 1)
        return tests.setCurrentRow(rows.front());
    // Sorted as numbers before they become text, so that 9 is listed before 10.
    std::sort(keys.begin(), keys.end());
    QStringList listed;
    for (qint64 k : keys)
        listed << QString::number(k);
    // No match and several matches give different texts, and the current row is left as it was.
    // The two-argument form of arg() fills both places in one pass, so a "%2" within the program
    // name is not replaced.
    if (why)
        *why = rows.isEmpty()
                   ? QStringLiteral("нет программы испытаний ") + keyOrName
                   : QStringLiteral("программу испытаний \"%1\" не выбрать по названию: так "
                                    "названы программы с ключами %2; укажите ключ")
                         .arg(keyOrName.trimmed(), listed.join(QStringLiteral(", ")));
    return false;
}

} // namespace provixm::execution
