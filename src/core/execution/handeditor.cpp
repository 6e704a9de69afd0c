/*
 * Carries an edit of the manual parameters row through to the fields, limits and colours that
 * depend on it. Handlers read the row, let the shared calculation functions work out the values,
 * and write them back to the same row. Of these, only postManualFields posts the row itself; the
 * others just set fields.
 */
#include "core/execution/handeditor.h"

#include "core/data/handrow.h"
#include "core/data/tdm.h"
#include "core/execution/cellcolours.h"
#include "core/execution/manualentry.h"
#include "core/session/session.h"

#include <cmath>

namespace provixm::execution {

HandEditor::HandEditor(session::Session& session, data::TDM& tdm, QObject* parent)
    : QObject(parent), session_(session), tdm_(tdm) {}

std::optional<double> HandEditor::field(const char* name) const {
    const QVariant v = tdm_.ADOHand().value(QLatin1String(name));
    // Null is kept apart from 0 because the colour and angle calculations treat an empty field
    // differently from a zero.
    if (v.isNull())
        return std::nullopt;
    return v.toDouble();
}

double HandEditor::imax() const {
    const std::optional<data::TipRecord> tip = tdm_.currentTip();
    // Without a meter type the maximum is 0, so a positive current up to 10 A is coloured light
    // red.
    return tip ? tip->PImax : 0;
}

void HandEditor::DBkmChange() {
    data::Dataset& hand = tdm_.ADOHand();
    const std::optional<LoadAngle> r = AngleFromPowerFactor(field("PKM"), field("PLC").value_or(0));
    if (!r)
        return;
    // Rounding follows the current floating-point mode; by default 36.87 becomes 37 and a tie such
    // as 60.5 goes to the even 60.
    hand.setValue(QStringLiteral("PLC"), r->PLC);
    // The angle edit shows whole degrees.
    hand.setValue(QStringLiteral("PAngle"), int(std::nearbyint(r->PAngle)));
}

void HandEditor::DBAngleChange() {
    data::Dataset& hand = tdm_.ADOHand();
    const std::optional<LoadFactor> r = PowerFactorFromAngle(field("PAngle"));
    if (!r)
        return;
    hand.setValue(QStringLiteral("PKM"), r->PKM);
    hand.setValue(QStringLiteral("PLC"), r->PLC);
}

session::Rgb HandEditor::currentColour() const {
    return ManualCurrentColour(field("PTok"), field("PPerI"), imax());
}

std::optional<session::Rgb> HandEditor::warmupCurrentColour() const {
    const std::optional<data::TipRecord> tip = tdm_.currentTip();
    if (!tip)
        return std::nullopt;
    return execution::WarmupCurrentColour(field("PPerIProgon"), tip->PInom, tip->PImax);
}

bool HandEditor::postManualFields() {
    // Done before posting, so that the posted row already holds the filled-in values.
    data::HandRow::NormaliseManual(tdm_.ADOHand());
    return tdm_.postHand();
}

void HandEditor::DBFregOutClick(bool checked) {
    data::Dataset& hand = tdm_.ADOHand();
    hand.setValue(QStringLiteral("PFregIn"), int(checked));
    if (checked)
        hand.setValue(QStringLiteral("PFreq"), 50.0);
    DBFreg.SetEnabled(!checked);
}

void HandEditor::RGOutTelemClick(int choice) {
    if (session_.WorkingMode() != session::WorkingMode::Manual)
        return;
    const int maximum = TimeSMaximum(choice);
    if (maximum != timeSMaximum_) {
        // Stored before the signal, so a slot that asks for measuringTimeMaximum() gets the new
        // limit.
        timeSMaximum_ = maximum;
        emit timeSMaximumChanged(maximum);
    }
    const QVariant v = tdm_.ADOHand().value(QStringLiteral("PTimeS"));
    const std::optional<int> timeS = v.isNull() ? std::nullopt : std::optional<int>(v.toInt());
    const std::optional<int> clamped = ClampTimeS(timeS, maximum);
    // A time within the limit is not written back, which spares the row a needless change.
    if (clamped != timeS)
        tdm_.ADOHand().setValue(QStringLiteral("PTimeS"), *clamped);
}

} // namespace provixm::execution
