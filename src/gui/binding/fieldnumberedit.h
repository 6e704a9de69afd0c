#pragma once

#include <QLineEdit>
#include <optional>

namespace provixm::data {
class Dataset;
}

namespace provixm::gui {

// A number editor on one field of the current record of a dataset, always with "." as the
// decimal point. It shows the field with its decimals (empty for a null field), takes only
// numbers, and writes what the operator typed into the record when the operator leaves it or
// presses Enter: an empty editor stores null, a number outside the range is brought into it.
class FieldNumberEdit : public QLineEdit {
    Q_OBJECT
public:
    FieldNumberEdit(data::Dataset& dataset, const QString& column, double minimum, double maximum,
                    int decimals, QWidget* parent = nullptr);

    // The editor's number; none when it is empty or holds no number.
    std::optional<double> Value() const;
    // Shows the field of the current record again.
    void ShowField();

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
};

} // namespace provixm::gui
