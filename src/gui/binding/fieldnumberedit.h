#pragma once

#include "core/data/fieldrule.h"

#include <QLineEdit>
#include <optional>

class QDoubleValidator;

namespace provixm::data {
class Dataset;
}

namespace provixm::gui {

// A number editor on one field of the current record of a dataset, bound to the field's rule:
// "." as the decimal point, the field's decimals and range. It shows the field (empty for a null
// field), takes only numbers with at most its decimals, refuses what no further typing can bring
// into its range, and hands what the operator typed to the rule when the operator leaves it or
// presses Enter, which writes it into the record.
class FieldNumberEdit : public QLineEdit {
    Q_OBJECT
public:
    FieldNumberEdit(data::Dataset& dataset, const data::FieldRule& rule, QWidget* parent = nullptr);

    // The editor's number; none when it is empty or holds no number.
    std::optional<double> Value() const;
    // Shows the field of the current record again.
    void ShowField();
    // A new range for what is typed from now on (a limit that follows another choice).
    void SetRange(double minimum, double maximum);
    double Minimum() const { return rule_.minimum; }
    double Maximum() const { return rule_.maximum; }
    const data::FieldRule& Rule() const { return rule_; }

signals:
    // The operator left the editor (after the record took its text).
    void left();

protected:
    void focusOutEvent(QFocusEvent* event) override;

private:
    void Commit();
    QString Format(double value) const;

    data::Dataset& dataset_;
    data::FieldRule rule_;
    QDoubleValidator* validator_ = nullptr;
};

} // namespace provixm::gui
