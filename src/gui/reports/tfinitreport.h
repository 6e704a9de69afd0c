#pragma once

#include "core/reports/reportassembly.h"
#include "core/reports/reportcontrol.h"
#include "core/reports/templatefolder.h"
#include "gui/reports/dialogprotocoloutput.h"

#include <QDialog>
#include <array>

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QToolButton;

namespace provixm::execution {
class StandController;
}

namespace provixm::gui {

// "Работа с данными": the meter numbers and channels of a finished test, the template choice,
// and print, preview, designer, save to archive and protocol data. The decisions are the core's
// ReportControl; the window mirrors it and forwards the operator's actions.
class TFInitReport : public QDialog {
    Q_OBJECT
public:
    // The template folder is `workingDir` + "/Report/", fixed here.
    TFInitReport(execution::StandController& c, const QString& workingDir,
                 QWidget* parent = nullptr);

    reports::ReportControl& control() { return control_; }
    DialogProtocolOutput& output() { return output_; }
    const reports::TemplateFolder& folder() const { return folder_; }

    void done(int result) override;

signals:
    // The designer was opened on the selected template (tests drive it from here).
    void designerOpened(QDialog* designer);

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* buildToolBar();
    QWidget* buildNumbers();
    QWidget* buildTemplates();
    QToolButton* button(const char* name, QAction* action, const QString& hint);
    // The widgets show the control's state.
    void mirror();
    void openDesigner();
    void openProtocolSetup();

    execution::StandController& c_;
    reports::TemplateFolder folder_;
    DialogProtocolOutput output_;
    reports::ReportControl control_;
    reports::ReportAssembly assembly_;

    QAction* printAction_ = nullptr;
    QAction* previewAction_ = nullptr;
    QAction* designAction_ = nullptr;
    QAction* archiveAction_ = nullptr;
    QAction* signAction_ = nullptr;
    QAction* selectAllAction_ = nullptr;
    QAction* deselectAllAction_ = nullptr;
    QToolButton* deselectAllButton_ = nullptr;
    QToolButton* selectAllButton_ = nullptr;
    QToolButton* archiveButton_ = nullptr;
    QToolButton* signButton_ = nullptr;
    std::array<QLineEdit*, 3> meterNumberEdits_{};
    std::array<QCheckBox*, 3> channelBoxes_{};
    QComboBox* templateBox_ = nullptr;
    QLabel* statusLabel_ = nullptr;
};

} // namespace provixm::gui
