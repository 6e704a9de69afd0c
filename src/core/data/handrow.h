#pragma once

namespace provixm::data {

class Dataset;

// The THand row: manual-mode and warm-up parameters. Null fields read as 0 or false.
struct HandRow {
    int PIndex = 0;
    double PVoltage = 0;
    double PTok = 0;
    double PPerU = 0;
    bool PPhaseUA = false;
    bool PPhaseUB = false;
    bool PPhaseUC = false;
    double PPerI = 0;
    bool PPhaseIA = false;
    bool PPhaseIB = false;
    bool PPhaseIC = false;
    double PKM = 0;
    int PLC = 0;
    int PAngle = 0;
    int PTimeS = 0;
    double PDop = 0;
    double PDopMin = 0;
    double PFreq = 0;
    bool PFregIn = false;
    bool PFictive = false;
    double PPerUProgon = 0;
    double PPerIProgon = 0;
    int PTimeMProgon = 0;
    int PTimeSProgon = 0;
    bool PProgon = false;
    double PkEnergy = 0;
    double PReductRate = 0;

    // The row the test window appends when THand is empty; the warm-up fields stay null.
    static HandRow Defaults();

    static HandRow FromDataset(const Dataset& hand, int row);
    // Writes the fields into the current row (which goes into edit state): every field but
    // PIndex, or with `all` false only those that Defaults() fills in.
    bool WriteTo(Dataset& hand, bool all = true) const;

    // NormaliseManual: every empty field of the manual panel (PVoltage, PTok, PKM, PPerU, PPerI,
    // PAngle, PFreq, PDop, PDopMin, PTimeS, PkEnergy) of the current row set to 0, which puts
    // the row into edit state; the caller posts it. False without a current row or on a failed
    // write.
    static bool NormaliseManual(Dataset& hand);
    // NormaliseWarmup: the same for the warm-up fields PPerUProgon, PPerIProgon, PTimeSProgon.
    static bool NormaliseWarmup(Dataset& hand);
};

} // namespace provixm::data
