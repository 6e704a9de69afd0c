#pragma once

#include "core/data/currentuser.h"
#include "core/data/fieldcatalog.h"
#include "core/data/handrow.h"
#include "core/data/protocolrow.h"

#include <QWidget>
#include <optional>

class QCheckBox;
class QLineEdit;
class QSpinBox;

namespace provixm::session {
class OperatorInterface;
}

namespace provixm::base {

// The page of the single-row tables: the protocol header data (TProtocol, the fields of the main
// program's "Данные для протокола") and the manual and warm-up parameters (THand).
class ProtocolPage : public QWidget {
    Q_OBJECT
public:
    ProtocolPage(const QString& connection, session::OperatorInterface& ui,
                 QWidget* parent = nullptr);
    // The user whose rights guard the page's changes; none: everything allowed.
    void setUser(const data::CurrentUser* user) { user_ = user; }

    void refresh();
    bool saveProtocol();
    bool saveHand();

signals:
    // A save went through; the text says what was written.
    void saved(const QString& text);

private:
    std::optional<data::HandRow> readHand();

    QString connection_;
    session::OperatorInterface& ui_;
    const data::CurrentUser* user_ = nullptr;
    data::HandRow hand_;

    QCheckBox* autoInc_ = nullptr;
    QSpinBox* numProtocol_ = nullptr;
    QLineEdit* poveritel_ = nullptr;
    QLineEdit* proizvel_ = nullptr;
    QLineEdit* ustanovki_ = nullptr;
    QLineEdit* svid_ = nullptr;
    QLineEdit* svidFrom_ = nullptr;
    QLineEdit* svidTo_ = nullptr;

    struct NumberField {
        data::Field field;
        double data::HandRow::*member;
        QLineEdit* edit;
    };
    std::vector<NumberField> numbers_;
    QLineEdit* timeS_ = nullptr;
    QLineEdit* timeSProgon_ = nullptr;
    QCheckBox* progon_ = nullptr;
};

} // namespace provixm::base
