/*
 * Moves the manual and warm-up parameters between a HandRow and a dataset row. One table pairs
 * each column name with a member pointer, and both FromDataset and WriteTo loop over it, so
 * reading and writing cover the same columns. The two Normalise methods work on the dataset
 * directly and replace nulls with 0. Nothing here posts the row; that is left to the caller.
 */
#include "core/data/handrow.h"

#include "core/data/dataset.h"

#include <initializer_list>
#include <variant>

namespace provixm::data {

namespace {
using Member = std::variant<double HandRow::*, bool HandRow::*, int HandRow::*>;
// The variant holds a pointer to a double, bool or int member, and its type decides how the value
// is converted in FromDataset and WriteTo.
struct Field {
    const char* name;
    Member member;
    bool beyondDefaults = false; // not among the fields the test window fills in
};

// A new member of HandRow needs a line here, or it is neither read nor written. PIndex is left out
// on purpose of WriteTo, and FromDataset reads it separately. The lines without the flag must
// match what Defaults sets.
const Field Fields[] = {
    {"PVoltage", &HandRow::PVoltage},
    {"PTok", &HandRow::PTok},
    {"PPerU", &HandRow::PPerU},
    {"PPhaseUA", &HandRow::PPhaseUA},
    {"PPhaseUB", &HandRow::PPhaseUB},
    {"PPhaseUC", &HandRow::PPhaseUC},
    {"PPerI", &HandRow::PPerI},
    {"PPhaseIA", &HandRow::PPhaseIA},
    {"PPhaseIB", &HandRow::PPhaseIB},
    {"PPhaseIC", &HandRow::PPhaseIC},
    {"PKM", &HandRow::PKM},
    {"PLC", &HandRow::PLC},
    {"PAngle", &HandRow::PAngle},
    {"PTimeS", &HandRow::PTimeS},
    {"PDop", &HandRow::PDop},
    {"PDopMin", &HandRow::PDopMin},
    {"PFreq", &HandRow::PFreq},
    {"PFregIn", &HandRow::PFregIn},
    {"PFictive", &HandRow::PFictive, true},
    {"PPerUProgon", &HandRow::PPerUProgon, true},
    {"PPerIProgon", &HandRow::PPerIProgon, true},
    {"PTimeMProgon", &HandRow::PTimeMProgon, true},
    {"PTimeSProgon", &HandRow::PTimeSProgon, true},
    {"PProgon", &HandRow::PProgon, true},
    {"PkEnergy", &HandRow::PkEnergy},
    {"PReductRate", &HandRow::PReductRate, true},
};
// Touches only null columns, so a row without any is not put into edit state. A failed write stops
// the loop and leaves the zeros already set in the row.
bool zeroEmpty(Dataset& d, std::initializer_list<const char*> names) {
    if (d.currentRow() < 0)
        return false;
    for (const char* name : names) {
        const QString column = QLatin1String(name);
        if (d.value(column).isNull() && !d.setValue(column, 0))
            return false;
    }
    return true;
}
} // namespace

bool HandRow::NormaliseManual(Dataset& hand) {
    return zeroEmpty(hand, {"PVoltage", "PTok", "PKM", "PPerU", "PPerI", "PAngle", "PFreq", "PDop",
                            "PDopMin", "PTimeS", "PkEnergy"});
}

bool HandRow::NormaliseWarmup(Dataset& hand) {
    return zeroEmpty(hand, {"PPerUProgon", "PPerIProgon", "PTimeSProgon"});
}

// The warm-up members are 0 here, not null. They stay null in the dataset only if the row is
// written with `all` false.
HandRow HandRow::Defaults() {
    HandRow h;
    h.PVoltage = 55.0;
    h.PTok = 1.0;
    h.PPerU = 100;
    h.PPerI = 100;
    h.PPhaseUA = h.PPhaseUB = h.PPhaseUC = true;
    h.PPhaseIA = h.PPhaseIB = h.PPhaseIC = true;
    h.PKM = 1.0;
    h.PLC = 0;
    h.PAngle = 0;
    h.PTimeS = 5;
    h.PDop = 1.0;
    h.PDopMin = -1.0;
    h.PFreq = 50.0;
    h.PFregIn = false;
    h.PkEnergy = 0.1;
    return h;
}

HandRow HandRow::FromDataset(const Dataset& d, int row) {
    HandRow h;
    h.PIndex = d.value(row, QStringLiteral("PIndex")).toInt();
    for (const Field& f : Fields) {
        const QVariant v = d.value(row, QLatin1String(f.name));
        std::visit(
            [&](auto m) {
                using V = std::remove_reference_t<decltype(h.*m)>;
                // A null converts to 0 or false, so the difference between null and 0 is lost:
                // reading a row and writing it back with `all` true stores zeros where nulls were.
                // Any non-zero integer reads as true.
                if constexpr (std::is_same_v<V, double>)
                    h.*m = v.toDouble();
                else if constexpr (std::is_same_v<V, bool>)
                    h.*m = v.toInt() != 0;
                else
                    h.*m = v.toInt();
            },
            f.member);
    }
    return h;
}

// Stops at the first column that fails, with the earlier ones already changed in the row.
bool HandRow::WriteTo(Dataset& d, bool all) const {
    for (const Field& f : Fields) {
        if (f.beyondDefaults && !all)
            continue;
        QVariant v;
        std::visit(
            [&](auto m) {
                using V = std::remove_reference_t<decltype(this->*m)>;
                // A flag is stored as the integer 0 or 1, the form FromDataset reads back.
                if constexpr (std::is_same_v<V, bool>)
                    v = int(this->*m);
                else
                    v = this->*m;
            },
            f.member);
        if (!d.setValue(QLatin1String(f.name), v))
            return false;
    }
    return true;
}

} // namespace provixm::data
