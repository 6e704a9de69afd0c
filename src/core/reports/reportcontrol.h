#pragma once

#include "core/data/settingsaccessor.h"
#include "core/reports/measurekind.h"
#include "core/reports/protocoloutput.h"
#include "core/reports/reportdata.h"
#include "core/reports/reporthooks.h"
#include "core/reports/reportselection.h"
#include "core/reports/templatefolder.h"

#include <QObject>
#include <QStringList>
#include <array>
#include <optional>

namespace provixm::session {
class Session;
}

namespace provixm::reports {

class ProtocolTemplate;

// What the report window decides: the meter numbers and channel boxes, the template list and
// choice, the checks before a protocol, and the print, preview and save-to-archive sequences
// with their messages. The window mirrors this state and forwards the operator's actions.
class ReportControl : public QObject {
    Q_OBJECT
public:
    static inline const QString NoTemplateFileText =
        QStringLiteral("Ошибка! Файл шаблона для отчета не найлен.");
    static inline const QString ProtocolFailedText =
        QStringLiteral("Ошибка! Формирования протокола.");
    static inline const QString UnsavedCloseText =
        QStringLiteral("Данные не сохранены в архив. Закрыть без сохранения?");

    ReportControl(session::Session& session, const TemplateFolder& folder,
                  data::SettingsAccessor& settings, ProtocolOutput& output,
                  QObject* parent = nullptr);

    ReportHooks& hooks() { return hooks_; }
    // The test window's choice between meter error and converter error.
    void setMeasureKind(MeasureKind kind) { kind_ = kind; }

    // Meter number edits ENUM1..3 and channel boxes CBnum1..3, channel 1..3.
    QString meterNumber(int channel) const;
    void setMeterNumber(int channel, const QString& text);
    bool channelChecked(int channel) const;
    void setChannelChecked(int channel, bool checked);
    bool channelEnabled(int channel) const;
    // The boxes and numbers as the report datasets read them.
    ReportSelection selection() const;
    // The channel boxes, select/deselect all and save to archive are hidden in manual mode.
    bool boxesVisible() const { return boxesVisible_; }

    // The template list CBReport and its selection (-1: none).
    const QStringList& templates() const { return templates_; }
    int selectedIndex() const { return selected_; }
    void setSelectedIndex(int index);
    QString selectedTemplate() const;

    // ADateInBase (the session's): disabled after a save, enabled again when the test window
    // clears its results for a new test.
    bool dateInBaseEnabled() const;
    void enableDateInBase();
    // The session's ArchiveSaved: the current test is in the archive.
    bool archiveSaved() const;
    // The window's status line: says that the test was saved once it is.
    QString statusText() const;

    // The datasets of the last build.
    const ReportData& reportData() const { return data_; }

    void FormShow();
    // The window was opened because the operator chose to archive the test when closing the
    // test window: leaving it before the save would lose the test without a word.
    void setArchiveRequested(bool requested) { archiveRequested_ = requested; }
    // Whether the window may close now; after that choice, with the test still unsaved, the
    // operator is asked once more (no keeps the window open).
    bool mayClose();
    void FormClose();
    // SpeedButton1: rebuild the list, keeping the current choice.
    void Refresh();
    void SelectAll();
    void DeSelectAll();

    // Whether a protocol or an archive save may go on; tells the operator why not.
    bool CheckSelection();
    // The message that stops a protocol or a save with these boxes and numbers; empty when
    // it may go on (always in manual mode).
    static QString selectionProblem(bool manual, const ReportSelection& selection);
    // APrint, APreeView, ADateInBase; true when the protocol was printed, shown or saved. A
    // print or preview the operator cancelled gives false without a message.
    bool Print();
    bool Preview();
    bool DateInBase();
    // "Подписать": the verifier signs the test once it is archived.
    bool signEnabled() const;
    bool sign();

signals:
    void stateChanged();

private:
    bool manual() const;
    void LoadChannelChoice();
    // Steps 1 to 3 of print and preview: the checks and the template file.
    bool prepareTemplate(ProtocolTemplate& t);
    // Builds the datasets and renders the template; no value after a failure.
    std::optional<QString> buildProtocol(const ProtocolTemplate& t);
    // "Ошибка! Формирования протокола.", with the template's syntax error when it has one.
    QString failureText(const ProtocolTemplate& t) const;
    void message(const QString& text);

    session::Session& session_;
    const TemplateFolder& folder_;
    data::SettingsAccessor& settings_;
    ProtocolOutput& output_;
    ReportHooks hooks_;
    MeasureKind kind_ = MeasureKind::MeterError;
    ReportData data_;

    std::array<QString, 3> numbers_;
    std::array<bool, 3> checked_{};
    std::array<bool, 3> enabled_{};
    bool boxesVisible_ = true;
    QStringList templates_;
    int selected_ = -1;
    bool archiveRequested_ = false;
};

} // namespace provixm::reports
