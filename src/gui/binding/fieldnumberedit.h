#pragma once

#include <QLineEdit>

class QDoubleValidator;
#include <optional>

namespace provixm::data {
class Dataset;
}

namespace provixm::gui {

// A number editor on one field of the current record of a dataset, always with "." as the
// decimal point. It shows the field with its decimals (empty for a null field), takes only
// numbers with at most its decimals, refuses what no further typing can bring into its range,
// and writes what the operator typed into the record when the operator leaves it or presses
// Enter: an empty editor stores null, a number outside the range is brought into it.
class FieldNumberEdit : public QLineEdit {
    Q_OBJECT
public:
    FieldNumberEdit(data::Dataset& dataset, const QString& column, double minimum, double maximum,
                    int decimals, QWidget* parent = nullptr);

    // The editor's number; none when it is empty or holds no number.
    std::optional<double> Value() const;
    // Shows the field of the current record again.
    void ShowField();
    // A new range for what is typed from now on (a limit that follows another choice).
    void SetRange(double minimum, double maximum);
    double Minimum() const { return minimum_; }
    double Maximum() const { return maximum_; }

signals:
    // The operator left the editor (after the record took its text).
    void left();

protected:
    void focusOutEvent(QFocusEvent* event) override;

private:
    void Commit();
    QString Format(double value) const;

    data::Dataset& dataset_;
    QString column_;
    double minimum_;
    double maximum_;
    int decimals_;
    QDoubleValidator* validator_ = nullptr;
};

} // namespace provixm::gui
