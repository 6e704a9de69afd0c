#pragma once

#include "core/catalog/testprogram.h"
#include "core/data/currentuser.h"
#include "core/data/tiprecord.h"

#include <QVector>
#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QTableView;

namespace provixm::session {
class OperatorInterface;
}
namespace provixm::catalog {
class ProgramTable;
}

namespace provixm::base {

// The page of test programs (TTest, TTestPoint): the list of programs, and for the chosen one
// its name, description and points in the main program's grid columns, with the voltage,
// current and angle calculated for a chosen meter type beside them.
class ProgramPage : public QWidget {
    Q_OBJECT
public:
    ProgramPage(const QString& connection, session::OperatorInterface& ui,
                QWidget* parent = nullptr);
    // The user whose rights guard the page's changes; none: everything allowed.
    void setUser(const data::CurrentUser* user) { user_ = user; }
    // The name changes are recorded under in the audit trail.
    QString actor() const { return user_ ? user_->actorName() : QStringLiteral("—"); }

    void refresh();
    // Re-reads the meter types of the calculation choice.
    void refreshTypes();
    bool choose(int key);
    int currentKey() const;
    catalog::ProgramTable& table() { return *table_; }

    // The operator's buttons.
    bool save();
    // Every problem of the program in one message; true when there is none.
    bool check();
    void newProgram();
    bool copyProgram();
    bool removeProgram();
    bool exportProgram(const QString& path);
    bool importProgram(const QString& path);

signals:
    // A save went through; the text says what was written.
    void saved(const QString& text);

private:
    void listRowChanged(int row);
    void typeChosen();
    // The form's name and description into the program; the type chosen for the check.
    catalog::TestProgram formProgram() const;
    std::optional<int> chosenInstrument() const;
    // Asks whether unsaved changes may be dropped; true when there are none or they may.
    bool mayLeave();
    void modifiedChanged(bool modified);
    int selectedRow() const;
    void selectRow(int row);

    QString connection_;
    session::OperatorInterface& ui_;
    const data::CurrentUser* user_ = nullptr;
    catalog::ProgramTable* table_ = nullptr;
    QVector<catalog::TestProgram> programs_;
    QVector<data::TipRecord> tips_;
    int listRow_ = -1;

    QListWidget* list_ = nullptr;
    QLineEdit* name_ = nullptr;
    QLineEdit* description_ = nullptr;
    QComboBox* tip_ = nullptr;
    QTableView* grid_ = nullptr;
    QLabel* state_ = nullptr;
};

} // namespace provixm::base
