#pragma once

#include "core/data/referencestandards.h"

#include <QDialog>
#include <functional>

class QComboBox;
class QLineEdit;

namespace provixm::session {
class OperatorInterface;
}

namespace provixm::base {

// One reference standard typed in: a new one or the fields of a recorded one. "Сохранить" reads
// the fields and hands the standard to `save`; a text it returns (or a date or class that cannot
// be read) is told to the operator and the dialog stays open with everything typed.
class ReferenceDialog : public QDialog {
    Q_OBJECT
public:
    // Returns an empty text when the standard was written, the reason otherwise.
    using Save = std::function<QString(const data::ReferenceStandard&)>;

    ReferenceDialog(const data::ReferenceStandard& shown, Save save, session::OperatorInterface& ui,
                    QWidget* parent = nullptr);

    void accept() override;

private:
    std::optional<data::ReferenceStandard> read();

    Save save_;
    session::OperatorInterface& ui_;
    QLineEdit* name_ = nullptr;
    QComboBox* kind_ = nullptr;
    QLineEdit* type_ = nullptr;
    QLineEdit* serial_ = nullptr;
    QLineEdit* class_ = nullptr;
    QLineEdit* certificate_ = nullptr;
    QLineEdit* calibrated_ = nullptr;
    QLineEdit* validUntil_ = nullptr;
    QLineEdit* lab_ = nullptr;
};

} // namespace provixm::base
