/*
 * Simulates the stand's keypad menu as a state machine: key bytes go in through feed, and messages
 * for the program are appended to a list. A key passes the limit question, the reset, the keys
 * valid on every screen and then the current screen, which may collect digits until "=" stores
 * them. Measuring screens also produce results, one tick per period of periodMs, with values from
 * the result generator. The settings live in v_, and screen_ tells how the next key or tick is
 * understood. Several fields remember where a detour such as the frequency or power factor entry
 * leads back to.
 */
#include "standmenu.h"

#include "core/link/cp1251.h"

#include <algorithm>
#include <cmath>

namespace provixm::standsim {

using link::cp1251;

namespace {

// These are the bytes 10xxxxxx in binary: the high bits tell them from the ASCII keys, and six
// bits are left for the mask.
bool isPhaseByte(unsigned char b) {
    return b >= 128 && b <= 191;
}

QByteArray number(double x) {
    QByteArray t = QByteArray::number(x, 'f', 1);
    return t;
}

} // namespace

StandMenu::StandMenu(char modeByte, ResultGenerator& results)
    : modeByte_(modeByte), results_(results) {}

// The table is indexed by the enumerator's value, so its order must match the Screen enumeration;
// a new screen needs its name at the same position.
const char* StandMenu::screenName(Screen s) {
    static const char* const kNames[] = {
        "Main",       "VoltOpen",   "UNom",     "UPct",    "USet",         "CurOpen",
        "INom",       "IPct",       "ISet",     "Freq",    "Km",           "KmConfirm",
        "LcSel",      "TChoice",    "Power",    "Range",   "Converter",    "Calibrator",
        "Const",      "Time",       "Measure",  "SceiRun", "SceiStop",     "SensRun",
        "CreepRun",   "AddHold",    "AddKm",    "AddR2",   "AddR3",        "ErrAddKm",
        "ErrAddSel",  "ErrAddPick", "ErrAddFp", "ErrAddC", "EnergyPrompt", "EnergyRun",
        "EnergyDone", "EnergyQuit"};
    return kNames[int(s)];
}

// Returns a copy of the settings with the screen name and regime filled in from screen_, so the
// two cannot drift apart from the menu's real state.
StandView StandMenu::view() const {
    StandView v = v_;
    v.Screen = screenName(screen_);
    switch (screen_) {
    case Screen::Power:
        v.Regime = "power";
        break;
    case Screen::Converter:
        v.Regime = "converter";
        break;
    case Screen::Calibrator:
        v.Regime = "calibrator";
        break;
    case Screen::Measure:
        v.Regime = "error";
        break;
    case Screen::SceiRun:
        v.Regime = "manual-error";
        break;
    case Screen::SensRun:
        v.Regime = "sensitivity";
        break;
    case Screen::CreepRun:
        v.Regime = "creep";
        break;
    case Screen::EnergyRun:
        v.Regime = "energy";
        break;
    default:
        v.Regime = "none";
        break;
    }
    return v;
}

// The same eight screens have a period in periodMs and a case in tick; a new measuring screen has
// to be added in all three places.
bool StandMenu::measuring(Screen s) const {
    switch (s) {
    case Screen::Power:
    case Screen::Converter:
    case Screen::Calibrator:
    case Screen::Measure:
    case Screen::SceiRun:
    case Screen::SensRun:
    case Screen::CreepRun:
    case Screen::EnergyRun:
        return true;
    default:
        return false;
    }
}

// What a measuring screen shows when it is entered or its source changes.
QByteArray StandMenu::header(Screen s) const {
    switch (s) {
    case Screen::UNom:
        return "U";
    case Screen::Power:
        return "CP";
    case Screen::Converter:
        return cp1251("ПHЧ");
    case Screen::Calibrator:
        return "CLB";
    case Screen::Measure:
        return "CE";
    case Screen::SceiRun:
        return "SCEI";
    case Screen::SceiStop:
        return "CEI";
    default:
        return {};
    }
}

int StandMenu::periodMs() const {
    // A time under 1 s, or none entered, falls back to 10 s; 2.5 s gives 2500 ms.
    const int measureMs = v_.TimeS >= 1 ? int(std::lround(v_.TimeS * 1000)) : 10000;
    switch (screen_) {
    case Screen::Power:
    case Screen::Converter:
        return v_.TimeChoice == 1 ? 10000 : 1000;
    case Screen::Calibrator:
        return 1000;
    case Screen::Measure:
    case Screen::SceiRun:
        return measureMs;
    case Screen::SensRun:
    case Screen::CreepRun: {
        // The test time is in minutes; it is reported in four steps.
        const double minutes = v_.TimeS > 0 ? v_.TimeS : 1;
        // Two minutes give a report every 30000 ms, and an unset time counts as one minute, so
        // 15000 ms. The lower bound of 1 keeps a tiny time from rounding to 0, the value that
        // stands for no measurement.
        return std::max(1, int(std::lround(minutes * 60000 / 4)));
    }
    case Screen::EnergyRun:
        return 1000;
    default:
        return 0;
    }
}

void StandMenu::display(QList<StandMessage>& out, const QByteArray& text) {
    out.append({kDisplayType, text});
}

// Changes the screen and drops any digits collected so far, so an entry has to be read with
// takeEntry before this call. A null text shows nothing. Entering a measuring screen also restarts
// the measurement.
void StandMenu::enter(Screen s, QList<StandMessage>& out, const char* text) {
    screen_ = s;
    entry_.clear();
    if (text)
        display(out, text);
    if (measuring(s))
        restart();
}

bool StandMenu::isEntryKey(unsigned char b) const {
    return (b >= '0' && b <= '9') || b == ':' || b == ';';
}

// Turns the collected keys into a number, with ":" as the decimal point: "1:5;" gives -1.5. The
// entry is emptied in every case. An empty or malformed entry such as "1:2:3" gives no value, and
// the callers then keep the old setting.
std::optional<double> StandMenu::takeEntry() {
    QByteArray digits;
    bool negative = false;
    for (char c : entry_) {
        if (c == ';')
            negative = true; // the minus may lead or trail ("-1" and "1-" are both -1)
        else if (c == ':')
            digits.append('.');
        else
            digits.append(c);
    }
    entry_.clear();
    bool ok = false;
    const double value = digits.toDouble(&ok);
    if (digits.isEmpty() || !ok)
        return std::nullopt;
    return negative ? -value : value;
}

// The current setting alone decides the test: 0 % is creep, 0.4 % is sensitivity, and 1 % or more
// is error measurement.
StandMenu::Kind StandMenu::kindOfCurrent() const {
    if (v_.PercentI == 0)
        return Kind::Creep;
    if (v_.PercentI < 1)
        return Kind::Sensitivity;
    return Kind::Error;
}

// Reports an error without leaving the screen, for example "ERR15 C2"; channel 0 names no channel.
// Code 15 also opens a question that the next key answers.
void StandMenu::raiseError(int code, int channel, QList<StandMessage>& out) {
    QByteArray t = "ERR" + QByteArray::number(code);
    if (channel >= 1 && channel <= 3)
        t += " C" + QByteArray::number(channel);
    out.append({kResultType, t});
    if (code == 15)
        limitQuestion_ = true;
}

void StandMenu::feed(unsigned char b, QList<StandMessage>& out) {
    // Here "0" and "=" answer the question and are used up, so they neither toggle the fictive
    // load nor move the menu on. Any other key drops the question and is then handled as usual.
    if (limitQuestion_ && (b == '0' || b == '=')) {
        limitQuestion_ = false;
        restart();
        return;
    }
    limitQuestion_ = false;
    if (b == '>') {
        reset(out);
        return;
    }
    // This check has to come before stopRunningTest, which would otherwise end the test on this
    // key.
    if (b == '0' && (screen_ == Screen::SensRun || screen_ == Screen::CreepRun)) {
        v_.Fictive = !v_.Fictive; // the fictive load toggles without ending the test
        return;
    }
    stopRunningTest();
    if (hotKey(b, out))
        return;
    screenKey(b, out);
}

void StandMenu::reset(QList<StandMessage>& out) {
    // The reset count is carried over by hand because v_ is replaced as a whole; everything else
    // in it goes back to its defaults.
    const int resets = v_.Resets + 1;
    v_ = StandView{};
    v_.Resets = resets;
    entry_.clear();
    setupChain_ = false;
    afterReturn_ = false;
    lastTest_ = Kind::Error;
    screen_ = Screen::Main;
    restart();
    // The mode report goes out before the display text.
    out.append({kModeType, QByteArray(1, modeByte_)});
    display(out, cp1251("П0"));
}

// A key pressed during a sensitivity, creep or energy run ends the run first.
void StandMenu::stopRunningTest() {
    // The key itself is not used up: "=" during a creep test first moves to AddHold and then, in
    // screenKey, on to AddKm. An energy run is ended in hotKey and screenKey instead, since a
    // phase byte lets it continue.
    if (screen_ == Screen::SensRun || screen_ == Screen::CreepRun) {
        screen_ = Screen::AddHold;
        entry_.clear();
        restart();
    }
}

// Keys that act on every screen: the phase switch, the synchronisation, the frequency, and
// the voltage and current menus.
bool StandMenu::hotKey(unsigned char b, QList<StandMessage>& out) {
    if (isPhaseByte(b)) {
        v_.PhaseMask = b;
        // Sensitivity and creep tests have already been moved to AddHold, so the screens that get
        // here all have a header. The restart discards the period begun with the old phases.
        if (measuring(screen_) && screen_ != Screen::EnergyRun) {
            display(out, header(screen_));
            restart();
        }
        return true;
    }
    // "=" and "?" are left to screenKey, which gives them a meaning of their own during the
    // output. A digit that ends the output goes on to EnergyDone and becomes the first digit of a
    // new amount.
    if (screen_ == Screen::EnergyRun && b != '=' && b != '?') {
        screen_ = Screen::EnergyDone; // a source key ends the output
        restart();
    }
    switch (b) {
    case 'G':
        // Switching the synchronisation on keeps the screen and repeats its header with "SPS";
        // switching it off leads through the frequency entry.
        if (!v_.ExternalSync) {
            v_.ExternalSync = true;
            const QByteArray h = header(screen_);
            display(out, h.isEmpty() ? QByteArray("SPS") : h + " SPS");
            if (measuring(screen_))
                restart();
        } else {
            v_.ExternalSync = false;
            freqReturn_ = screen_;
            enter(Screen::Freq, out, "F SIS");
        }
        return true;
    case 'F':
        // Ignored here, since storing Freq as its own return screen would make "=" lead back to
        // it.
        if (screen_ == Screen::Freq)
            return true;
        freqReturn_ = screen_;
        enter(Screen::Freq, out, "F");
        return true;
    case '@':
        // On USet this key closes the voltage entry; elsewhere it opens it. In the first set-up,
        // closing leads on to the nominal current instead of back.
        if (screen_ == Screen::USet) {
            if (setupChain_)
                enter(Screen::INom, out);
            else
                returnToOrigin(out);
        } else {
            // Changing between the voltage and current menus before "=" keeps the first origin, so
            // the way back still leads to the screen the detour began on.
            if (screen_ != Screen::VoltOpen && screen_ != Screen::CurOpen)
                origin_ = screen_;
            setupChain_ = false;
            enter(Screen::VoltOpen, out);
        }
        return true;
    case 'C':
        if (screen_ == Screen::ISet) {
            // The set-up started on Main ends here: voltage, percent, current, percent, then the
            // power factor.
            if (setupChain_) {
                setupChain_ = false;
                openKm(KmRoute::Setup, out);
            } else {
                returnToOrigin(out);
            }
        } else {
            if (screen_ != Screen::VoltOpen && screen_ != Screen::CurOpen)
                origin_ = screen_;
            setupChain_ = false;
            enter(Screen::CurOpen, out);
        }
        return true;
    default:
        return false;
    }
}

// Back from a voltage or current entry. A current that turns an error point into a
// sensitivity or creep test (or back) leads into the additional tests' set-up.
void StandMenu::returnToOrigin(QList<StandMessage>& out) {
    const Kind kind = kindOfCurrent();
    Screen to = origin_;
    // The new current no longer fits an error measurement. Km is saved first because ErrAddKm may
    // overwrite it, and ErrAddPick later asks for the old value.
    if ((to == Screen::Measure || to == Screen::SceiRun) && kind != Kind::Error) {
        kmBeforeAdditional_ = v_.Km;
        enter(Screen::ErrAddKm, out);
        return;
    }
    // After an energy output lastTest_ is Energy, which kindOfCurrent never returns, so that case
    // always takes this way.
    if (to == Screen::AddHold && kind != lastTest_) {
        enter(Screen::AddR2, out);
        return;
    }
    if (to == Screen::EnergyRun)
        to = Screen::EnergyDone;
    if (to == Screen::SensRun || to == Screen::CreepRun)
        to = Screen::AddHold;
    const QByteArray h = header(to);
    enter(to, out);
    if (!h.isEmpty())
        display(out, h);
}

// The route is kept until kmConfirmed, which picks the next screen from it, also when the load
// choice or a second confirmation comes in between.
void StandMenu::openKm(KmRoute route, QList<StandMessage>& out) {
    kmRoute_ = route;
    enter(Screen::Km, out, route == KmRoute::Setup ? nullptr : "C");
}

// After a return from an additional test only a power factor of exactly 1 goes without the
// load choice; elsewhere -1 does as well.
bool StandMenu::needsLoadChoice(double km) const {
    return afterReturn_ ? km != 1 : std::abs(km) != 1;
}

// Reached from Km, KmConfirm or LcSel once the power factor is settled. At 1 or -1 there is no
// load to choose, so LC goes back to 0.
void StandMenu::kmConfirmed(QList<StandMessage>& out) {
    if (std::abs(v_.Km) == 1)
        v_.LC = 0;
    afterReturn_ = false;
    switch (kmRoute_) {
    case KmRoute::Restart:
        enter(Screen::Measure, out, "CE");
        break;
    case KmRoute::Calibrator:
        enter(Screen::Calibrator, out, "CLB");
        break;
    case KmRoute::Converter:
        tchoiceTarget_ = Screen::Converter;
        enter(Screen::TChoice, out);
        display(out, v_.TimeChoice == 1 ? "T 10" : "T 1");
        break;
    // Setup, Power, Ring and AddSemi all lead through the time choice to the power measurement.
    default:
        tchoiceTarget_ = Screen::Power;
        enter(Screen::TChoice, out);
        display(out, v_.TimeChoice == 1 ? "T 10" : "T 1");
        break;
    }
}

// The measuring time is confirmed: the stand starts the measurement the current calls for.
void StandMenu::startMeasurement(QList<StandMessage>& out) {
    // The manual output is checked first, so it wins whatever the current is.
    if (v_.Telemetry == 2) {
        enter(Screen::SceiRun, out, "SCEI");
        return;
    }
    // tickPulses counts up before it reports, so the first tick is step 1. Without this a second
    // test would begin where the last one ended.
    step_ = 0;
    switch (kindOfCurrent()) {
    case Kind::Creep:
        lastTest_ = Kind::Creep;
        enter(Screen::CreepRun, out, "CC1");
        break;
    case Kind::Sensitivity:
        lastTest_ = Kind::Sensitivity;
        enter(Screen::SensRun, out, cp1251("ЧC1").constData());
        break;
    default:
        lastTest_ = Kind::Error;
        enter(Screen::Measure, out, "CE");
        break;
    }
}

// Handles a key in three stages: screens that wait only for "=", then the collecting of digits,
// then the action of each remaining screen.
void StandMenu::screenKey(unsigned char b, QList<StandMessage>& out) {
    const bool eq = b == '=';
    switch (screen_) {
    case Screen::Main:
        if (eq) {
            setupChain_ = true;
            origin_ = Screen::Main;
            enter(Screen::UNom, out, "U");
        }
        return;
    case Screen::VoltOpen:
        if (eq)
            enter(Screen::UNom, out, "U");
        return;
    case Screen::CurOpen:
        if (eq)
            enter(Screen::INom, out, "I");
        return;
    default:
        break;
    }

    // Screens that take a number: the digits, point and minus collect until "=".
    const bool numeric =
        screen_ == Screen::UNom || screen_ == Screen::UPct || screen_ == Screen::INom ||
        screen_ == Screen::IPct || screen_ == Screen::Freq || screen_ == Screen::Km ||
        screen_ == Screen::Const || screen_ == Screen::Time || screen_ == Screen::EnergyPrompt ||
        screen_ == Screen::EnergyDone || screen_ == Screen::AddKm || screen_ == Screen::AddR2 ||
        screen_ == Screen::ErrAddKm;
    // On the time screen ";" picks the manual output; on AddR2 a leading ";" opens the power
    // factor, a trailing one is the minus of "1-".
    const bool semicolonIsKey =
        screen_ == Screen::Time || (screen_ == Screen::AddR2 && entry_.isEmpty());
    // A collected key never reaches the switch below. With "1" already entered on AddR2, ";" is
    // stored as the minus, while on an empty entry it passes on and opens the power factor.
    if (numeric && isEntryKey(b) && !(b == ';' && semicolonIsKey)) {
        entry_.append(char(b));
        return;
    }

    switch (screen_) {
    case Screen::UNom:
        if (eq) {
            // As on the other number screens, "=" without digits keeps the present value and still
            // moves on.
            if (auto x = takeEntry())
                v_.Unom = *x;
            enter(Screen::UPct, out, "UP");
        }
        return;
    case Screen::UPct:
        if (eq) {
            if (auto x = takeEntry())
                v_.PercentU = *x;
            enter(Screen::USet, out);
            display(out, "@@ " + number(v_.PercentU));
        }
        return;
    case Screen::INom:
        if (eq) {
            if (auto x = takeEntry())
                v_.Inom = *x;
            enter(Screen::IPct, out, "IP");
        }
        return;
    case Screen::IPct:
        if (eq) {
            if (auto x = takeEntry())
                v_.PercentI = *x;
            enter(Screen::ISet, out, "CC");
        }
        return;
    case Screen::Freq:
        if (eq) {
            if (auto x = takeEntry())
                v_.Frequency = *x;
            // The header is sent after the change of screen, so the program sees again what the
            // interrupted screen showed.
            const Screen back = freqReturn_;
            const QByteArray h = header(back);
            enter(back, out);
            if (!h.isEmpty())
                display(out, h);
        }
        return;
    case Screen::Km:
        if (eq) {
            const auto x = takeEntry();
            if (x)
                v_.Km = *x;
            // An entered factor of 0.5 leads to the load choice. A factor of 1 skips it, and only
            // an untouched one in the set-up with a nominal current under 1 needs the second "=".
            if (needsLoadChoice(v_.Km)) {
                enter(Screen::LcSel, out);
                display(out, v_.LC == 2 ? "T-C" : "T-L");
            } else if (!x && kmRoute_ == KmRoute::Setup && v_.Inom < 1) {
                // Set directly, without enter: nothing is shown, and takeEntry has already emptied
                // the entry.
                screen_ = Screen::KmConfirm; // a small current is confirmed once more
            } else {
                kmConfirmed(out);
            }
        }
        return;
    case Screen::KmConfirm:
        if (eq)
            kmConfirmed(out);
        return;
    case Screen::LcSel:
        if (b == 'I') {
            v_.LC = 1;
        } else if (b == 'H') {
            v_.LC = 2;
        } else if (eq) {
            kmConfirmed(out);
        } else {
            // Any other key confirms the shown load and acts on the next screen.
            kmConfirmed(out);
            // By now the screen is Measure, Calibrator or TChoice and no longer LcSel, so this
            // call cannot repeat itself. With the power route, "0" passes TChoice and opens the
            // calibrator.
            screenKey(b, out);
        }
        return;
    case Screen::TChoice:
        // Flips between 0 and 1, that is, between reports every second and every 10 seconds on the
        // power and converter screens.
        if (b == ';')
            v_.TimeChoice = 1 - v_.TimeChoice;
        else if (eq)
            enter(tchoiceTarget_, out, header(tchoiceTarget_).constData());
        else if (b == '0')
            enter(Screen::Calibrator, out, "CLB");
        else if (b == '1')
            enter(Screen::EnergyPrompt, out, "E");
        return;
    case Screen::Power:
        if (eq) {
            enter(Screen::Const, out, v_.Telemetry == 1 ? "C 1" : "C 0");
        } else if (b == '?') {
            v_.Range = 1;
            enter(Screen::Range, out, "D1");
        } else if (b == ';') {
            openKm(KmRoute::Power, out);
        } else if (b == '0') {
            v_.Fictive = !v_.Fictive;
            restart();
        }
        return;
    case Screen::Range:
        if (b == '?') {
            ++v_.Range;
            display(out, "D" + QByteArray::number(v_.Range));
        } else if (eq) {
            enter(Screen::Converter, out, header(Screen::Converter).constData());
        }
        return;
    case Screen::Converter:
        if (b == ';')
            openKm(KmRoute::Converter, out);
        return;
    case Screen::Calibrator:
        if (b == ';') {
            openKm(KmRoute::Calibrator, out);
        } else if (b == '?') {
            v_.KalibView = 1 - v_.KalibView;
            display(out, "CLB");
            restart();
        }
        return;
    case Screen::Const:
        if (b == '?') {
            // Both 0 and the manual output's 2 go to 1, and 1 goes to 0.
            v_.Telemetry = v_.Telemetry == 1 ? 0 : 1;
            display(out, v_.Telemetry == 1 ? "C 1" : "C 0");
        } else if (eq) {
            if (auto x = takeEntry())
                v_.MeterConstant = *x;
            enter(Screen::Time, out, "T");
        }
        return;
    case Screen::Time:
        // Only selects the manual output; the measurement starts with the "=" that follows.
        if (b == ';') {
            v_.Telemetry = 2;
            display(out, "P");
        } else if (eq) {
            if (auto x = takeEntry())
                v_.TimeS = *x;
            startMeasurement(out);
        }
        return;
    case Screen::Measure:
        // Starts the round of Km, time choice, power, constant and time that ends in a new
        // measurement. ";" takes the short way, from Km straight back to measuring.
        if (eq) {
            openKm(KmRoute::Ring, out);
        } else if (b == ';') {
            openKm(KmRoute::Restart, out);
        } else if (b == '0') {
            v_.Fictive = !v_.Fictive;
            restart();
        }
        return;
    case Screen::SceiRun:
        // The stopped screen is not a measuring one, so its period is 0 until ":" starts the
        // output again.
        if (b == ':')
            enter(Screen::SceiStop, out, "CEI");
        else if (eq)
            openKm(KmRoute::Ring, out);
        return;
    case Screen::SceiStop:
        if (b == ':')
            enter(Screen::SceiRun, out, "SCEI");
        else if (eq)
            openKm(KmRoute::Ring, out);
        return;
    case Screen::AddHold:
        if (eq)
            enter(Screen::AddKm, out, "C");
        else if (b == ';')
            openKm(KmRoute::AddSemi, out);
        return;
    case Screen::AddKm:
        if (eq) {
            // The load choice is cleared only with a new factor; plain "=" leaves both as they
            // are.
            if (auto x = takeEntry()) {
                v_.Km = *x;
                v_.LC = 0;
            }
            enter(Screen::AddR2, out, "T");
        }
        return;
    case Screen::AddR2:
        if (b == ';') {
            openKm(KmRoute::AddSemi, out);
        } else if (eq) {
            if (auto x = takeEntry()) {
                v_.Km = *x;
                v_.LC = 0;
            }
            // The current may have changed since the last test, so the next screen depends on its
            // present value. A further sensitivity or creep test asks for one more "=" on AddR3.
            if (kindOfCurrent() == Kind::Error) {
                // Back to error measurement: straight to the meter constant.
                afterReturn_ = true;
                enter(Screen::Const, out, v_.Telemetry == 1 ? "C 1" : "C 0");
            } else {
                enter(Screen::AddR3, out);
            }
        }
        return;
    case Screen::AddR3:
        if (eq) {
            afterReturn_ = true;
            enter(Screen::Const, out, v_.Telemetry == 1 ? "C 1" : "C 0");
        }
        return;
    case Screen::ErrAddKm:
        if (eq) {
            if (auto x = takeEntry()) {
                v_.Km = *x;
                v_.LC = 0;
            }
            enter(Screen::ErrAddSel, out);
        }
        return;
    case Screen::ErrAddSel:
        if (b == '1')
            enter(Screen::ErrAddPick, out);
        return;
    case Screen::ErrAddPick:
        if (eq) {
            // Looks at the factor from before the additional test, not at the one just entered;
            // anything but 1 adds the FP and C confirmations before the time.
            if (kmBeforeAdditional_ != 1)
                enter(Screen::ErrAddFp, out, "FP");
            else
                enter(Screen::Time, out, "T");
        }
        return;
    case Screen::ErrAddFp:
        if (eq)
            enter(Screen::ErrAddC, out, "C");
        return;
    case Screen::ErrAddC:
        if (eq)
            enter(Screen::Time, out, "T");
        return;
    case Screen::EnergyPrompt:
    case Screen::EnergyDone:
        if (b == '?') {
            enter(Screen::EnergyQuit, out);
        } else if (eq) {
            // Plain "=" repeats the last amount. The step count has to be back at 0 before the
            // run, or the output would end too early.
            if (auto x = takeEntry())
                v_.EnergyWh = *x;
            step_ = 0;
            enter(Screen::EnergyRun, out, "EL");
        }
        return;
    case Screen::EnergyRun:
        if (eq) {
            enter(Screen::EnergyDone, out);
        } else if (b == '?') {
            enter(Screen::EnergyQuit, out);
        } else {
            enter(Screen::EnergyDone, out); // a new amount ends the output in progress
            screenKey(b, out);
        }
        return;
    case Screen::EnergyQuit:
        if (eq) {
            // Marks that the last run was no meter test, so a later current entry from AddHold
            // leads to AddR2.
            lastTest_ = Kind::Energy;
            enter(Screen::AddR2, out);
        }
        return;
    default:
        return;
    }
}

// Called for one finished measuring period; it sends that period's results and may move to the
// next screen when a test or an energy output is complete.
void StandMenu::tick(QList<StandMessage>& out) {
    switch (screen_) {
    case Screen::Measure:
        // The first result after a return ends the stricter rule in needsLoadChoice, so -1 again
        // goes without the load choice.
        afterReturn_ = false;
        tickErrors(out);
        break;
    case Screen::Power:
        out.append({kResultType, ResultGenerator::powerText(results_.power(v_))});
        break;
    case Screen::Calibrator:
        // The calibrator line begins with its marker, then the power.
        out.append({kResultType, "P" + ResultGenerator::powerText(results_.power(v_))});
        break;
    case Screen::Converter:
    case Screen::SceiRun:
        // These two report place 1 alone, with neither a place marker nor the settings shift.
        out.append({kResultType, ResultGenerator::errorText(results_.error(1))});
        break;
    case Screen::SensRun:
        tickPulses(out, false);
        break;
    case Screen::CreepRun:
        tickPulses(out, true);
        break;
    case Screen::EnergyRun:
        tickEnergy(out);
        break;
    default:
        break;
    }
}

void StandMenu::tickErrors(QList<StandMessage>& out) {
    for (const QByteArray& t : results_.errorTexts(v_))
        out.append({kResultType, t});
}

void StandMenu::tickPulses(QList<StandMessage>& out, bool creep) {
    // Steps 1 to 3 send the markers and pulses, and step 4 sends the end message. The screen
    // changes only after that message is in the list, and AddHold shows nothing of its own.
    ++step_;
    for (const QByteArray& t : results_.pulseTexts(step_, creep))
        out.append({kResultType, t});
    if (step_ >= ResultGenerator::kPulseSteps)
        enter(Screen::AddHold, out);
}

void StandMenu::tickEnergy(QList<StandMessage>& out) {
    // At least one step, since energyText divides by this number.
    const int steps = std::max(1, results_.config().EnergySteps);
    do {
        ++step_;
        out.append({kResultType, ResultGenerator::energyText(step_, steps, v_.EnergyWh)});
    } while (results_.config().EnergyBurst && step_ < steps);
    if (step_ >= steps)
        enter(Screen::EnergyDone, out);
}

} // namespace provixm::standsim
