/*
 * Keeps two check boxes and one field of the manual row in step in both directions. A box change
 * writes and posts the field, and the dataset's signals then set both boxes from it. The signals
 * do not go round endlessly, because a box that already agrees with the field writes nothing.
 */
#include "core/execution/fictivebinding.h"

#include "core/data/tdm.h"
#include "core/session/session.h"

namespace provixm::execution {

namespace {
const QString kField = QStringLiteral("PFictive");
}

FictiveBinding::FictiveBinding(session::Session& session, data::TDM& tdm, QObject* parent)
    : QObject(parent), session_(session), tdm_(tdm) {
    for (session::ControlState* box : {&session_.DBFictive, &session_.DBFictiveA})
        connect(box, &session::ControlState::checkedChanged, this, &FictiveBinding::boxChanged);
    data::Dataset& hand = tdm_.ADOHand();
    connect(&hand, &data::Dataset::currentRowChanged, this, &FictiveBinding::rowChanged);
    connect(&hand, &data::Dataset::dataChanged, this, &FictiveBinding::rowChanged);
    // The signals report only later changes, so the boxes take their first state from the row
    // here.
    rowChanged();
}

void FictiveBinding::boxChanged(bool checked) {
    data::Dataset& hand = tdm_.ADOHand();
    if (hand.currentRow() < 0 || (hand.value(kField).toInt() != 0) == checked)
        return;
    hand.setValue(kField, int(checked));
    tdm_.postHand();
}

void FictiveBinding::rowChanged() {
    const data::Dataset& hand = tdm_.ADOHand();
    if (hand.currentRow() < 0)
        return;
    const bool on = hand.value(kField).toInt() != 0;
    session_.DBFictive.SetChecked(on);
    session_.DBFictiveA.SetChecked(on);
}

} // namespace provixm::execution
