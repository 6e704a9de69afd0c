#pragma once

#include "resultgenerator.h"
#include "standview.h"

#include <QByteArray>
#include <QList>

namespace provixm::standsim {

// One message of the stand: its type and its readable text (Windows-1251); types 0..8 go out
// in display code.
struct StandMessage {
    int Type = 1;
    QByteArray Text;
};

// The stand's keypad menu. It sees only the keystrokes the program types (digits, ":" for the
// point, ";" for the minus, "=" to confirm, the function keys, the phase switch byte, ">" to
// reset) and answers with what its display shows; in a measuring regime tick() produces the
// results of one measuring period.
class StandMenu {
public:
    enum class Screen {
        Main,
        VoltOpen,
        UNom,
        UPct,
        USet,
        CurOpen,
        INom,
        IPct,
        ISet,
        Freq,
        Km,
        KmConfirm,
        LcSel,
        TChoice,
        Power,
        Range,
        Converter,
        Calibrator,
        Const,
        Time,
        Measure,
        SceiRun,
        SceiStop,
        SensRun,
        CreepRun,
        AddHold,
        AddKm,
        AddR2,
        AddR3,
        ErrAddKm,
        ErrAddSel,
        ErrAddPick,
        ErrAddFp,
        ErrAddC,
        EnergyPrompt,
        EnergyRun,
        EnergyDone,
        EnergyQuit
    };

    // Type of the display lines; results and error codes go out as type 8.
    static constexpr int kDisplayType = 1;
    static constexpr int kResultType = 8;
    static constexpr int kModeType = 12;

    StandMenu(char modeByte, ResultGenerator& results);

    void feed(unsigned char byte, QList<StandMessage>& out);

    // Nominal milliseconds of one measuring period; 0 when nothing is being measured.
    int periodMs() const;
    // Changes whenever a measurement starts again, so that the period is counted afresh.
    quint64 epoch() const { return epoch_; }
    void tick(QList<StandMessage>& out);
    // A fault report "ERR<code>" with its channel marker. After code 15 (regulation limit)
    // the stand waits for the program's answer, "0" or "=", which it takes without acting on
    // the screen.
    void raiseError(int code, int channel, QList<StandMessage>& out);

    Screen screen() const { return screen_; }
    StandView view() const;

    static const char* screenName(Screen s);

private:
    enum class Kind { Error, Sensitivity, Creep, Energy };
    enum class KmRoute { Setup, Ring, Restart, Power, Converter, Calibrator, AddSemi };

    void reset(QList<StandMessage>& out);
    bool hotKey(unsigned char b, QList<StandMessage>& out);
    void screenKey(unsigned char b, QList<StandMessage>& out);
    void stopRunningTest();

    bool isEntryKey(unsigned char b) const;
    std::optional<double> takeEntry();
    void enter(Screen s, QList<StandMessage>& out, const char* display = nullptr);
    void display(QList<StandMessage>& out, const QByteArray& text);
    QByteArray header(Screen s) const;
    bool measuring(Screen s) const;
    void restart() { ++epoch_; }

    void openKm(KmRoute route, QList<StandMessage>& out);
    void kmConfirmed(QList<StandMessage>& out);
    bool needsLoadChoice(double km) const;
    void startMeasurement(QList<StandMessage>& out);
    void returnToOrigin(QList<StandMessage>& out);
    Kind kindOfCurrent() const;

    void tickErrors(QList<StandMessage>& out);
    void tickPulses(QList<StandMessage>& out, bool creep);
    void tickEnergy(QList<StandMessage>& out);

    char modeByte_;
    ResultGenerator& results_;
    StandView v_;
    Screen screen_ = Screen::Main;
    QByteArray entry_;
    Screen origin_ = Screen::Main;     // where a voltage or current entry returns to
    bool setupChain_ = false;          // the full set-up after reset: voltage, current, Km
    Screen freqReturn_ = Screen::Main; // where the frequency entry returns to
    KmRoute kmRoute_ = KmRoute::Setup;
    Screen tchoiceTarget_ = Screen::Power;
    Kind lastTest_ = Kind::Error;
    double kmBeforeAdditional_ = 1; // the power factor when an error point hands over
    bool afterReturn_ = false;      // the ring was entered back from an additional test
    int step_ = 0;                  // progress of a sensitivity, creep or energy run
    quint64 epoch_ = 0;
    bool limitQuestion_ = false;
};

} // namespace provixm::standsim
