#pragma once

#include <QObject>
#include <QString>

namespace provixm::data {
class SettingsAccessor;
class TDM;
} // namespace provixm::data
namespace provixm::link {
class StandLink;
}
namespace provixm::session {
class Session;
}

namespace provixm::execution {

class MainWindowState;
class TestWindowState;

// The main window's creation and closing and the configuration panel's handlers: the stored
// meter type, program, places and delay are found again at start and kept when the operator
// picks or leaves them.
class MainWindowLifecycle : public QObject {
    Q_OBJECT
public:
    MainWindowLifecycle(session::Session& session, data::TDM& tdm, link::StandLink& link,
                        MainWindowState& main, TestWindowState& window,
                        data::SettingsAccessor& settings, QObject* parent = nullptr);

    // The stored choices located in the datasets, the delay, the panel's visibility.
    void FormCreate();
    // The places and the delay stored, the warm-up fields normalised, the manual row posted, the
    // watchdog stopped.
    void FormClose();

    // The operator picked a meter type (the TTip dataset is on it) or a test program.
    void DBTipFCloseUp();
    void DBLTestCloseUp();
    // "Тест прогрева" switched on or off, "Задержка перед измерением" clicked.
    void CBProgonChanged(bool on);
    void EHTipCHClick(bool checked);
    // "Время, сек" of the delay changed.
    void EHCountSecChange(int seconds);
    // The operator left a warm-up field: empty fields become 0 and the row is posted; false
    // when the row could not be posted.
    bool DBTimeMProgExit();
    // "Обновить данные" (F5): only with no working mode; a vanished choice empties its selector.
    void ARefrExecute();
    // "База данных": starts the database editor found in `dir` as a process of its own, or
    // tells the operator "Не найден файл " with its full path. False when it was not started.
    bool ABaseExecute(const QString& dir);
    // At the first showing: a database the archive cannot be written to (read-only, a damaged
    // archive table) stays open for looking, and the operator is told, with the reason the runner
    // gives when it refuses the file, that finished tests cannot be archived.
    void CheckDatabaseForWork();
    // The database editor's full path in `dir`.
    static QString DatabaseEditorPath(const QString& dir);

private:
    // Shows or hides the places by the current type's instrument kind, and enables the warm-up
    // fields by the manual row's switch.
    void ApplyTipAndWarmup();
    void ShowCurrentChoices(bool tipFound, bool testFound);

    session::Session& session_;
    data::TDM& tdm_;
    link::StandLink& link_;
    MainWindowState& main_;
    TestWindowState& window_;
    data::SettingsAccessor& settings_;
};

} // namespace provixm::execution
