#pragma once

#include "core/data/referencestandards.h"

#include <QDate>
#include <QList>
#include <QPointer>
#include <QWidget>

class QPushButton;
class QTableWidget;

namespace provixm::session {
class OperatorInterface;
}

namespace provixm::base {

class ReferenceDialog;

// "Эталоны": the stand's reference standards with their certificates, which of them the stand
// uses now and which are retired. Add, edit, "use from now on" and retire write through the
// same store and checks as `provixm-db reference`.
class ReferencePage : public QWidget {
    Q_OBJECT
public:
    ReferencePage(const QString& connection, session::OperatorInterface& ui,
                  QWidget* parent = nullptr);

    void refresh();
    // The dialog of a new standard or of the selected one; it writes when the operator saves.
    void addStandard();
    void editStandard();
    void useStandard();
    void retireStandard();

    const QList<data::ReferenceStandard>& standards() const { return standards_; }
    // The open add/edit dialog, none when closed.
    ReferenceDialog* dialog() const;
    // The state column's text: "Используется", "Выведен" or empty.
    static QString stateText(bool inUse, bool retired);

signals:
    // A write went through; the text says what was written.
    void saved(const QString& text);

private:
    const data::ReferenceStandard* selected() const;
    void openDialog(const data::ReferenceStandard& shown, const QString& serial);
    void selectSerial(const QString& serial);

    QString connection_;
    session::OperatorInterface& ui_;
    QList<data::ReferenceStandard> standards_;
    QStringList inUse_;
    QTableWidget* grid_ = nullptr;
    QPushButton* edit_ = nullptr;
    QPushButton* use_ = nullptr;
    QPushButton* retire_ = nullptr;
    QPointer<ReferenceDialog> dialog_;
};

} // namespace provixm::base
