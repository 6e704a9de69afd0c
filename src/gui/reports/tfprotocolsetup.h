#pragma once

#include "core/data/protocolsetup.h"

#include <QDialog>
#include <QMap>

class QCheckBox;
class QLineEdit;

namespace provixm::data {
class TDM;
}

namespace provixm::gui {

// "Данные для протокола": the protocol header data of the TProtocol row, edited in place and
// posted by OK. Each edit goes to the row as it is typed, as a data-aware form does.
class TFProtocolSetup : public QDialog {
    Q_OBJECT
public:
    explicit TFProtocolSetup(data::TDM& dm, QWidget* parent = nullptr);
    // Whether the current user may edit the protocol data; if not, says which role may.
    static bool permitted(const data::TDM& dm, QWidget* parent);

protected:
    void showEvent(QShowEvent* event) override;

private:
    // An edit bound to a text column of the row.
    QLineEdit* textEdit(const QString& objectName, const QString& column);
    // The editors show the row as it is now (with edits not yet posted).
    void load();
    void BitBtnOKClick();

    data::TDM& dm_;
    data::ProtocolSetup setup_;
    QCheckBox* autoIncrementBox_ = nullptr;
    QLineEdit* protocolNumberEdit_ = nullptr;
    QMap<QString, QLineEdit*> texts_;
};

} // namespace provixm::gui
