/*
 * Runs the stand's menu model behind the port interface, without a process or a device. Written
 * bytes are fed to the menu, and its messages are framed into the receive buffer and announced
 * from the event loop. Measuring periods run on one timer, whose Tick asks the menu for further
 * messages. A test therefore has to keep the event loop running to see answers or measurements.
 */
#include "simulatedstandport.h"

#include "displaycode.h"

#include <cmath>

namespace provixm::testsupport {

SimulatedStandPort::SimulatedStandPort(const Options& options, QObject* parent)
    : link::StandPort(parent), options_(options), results_(options.Results),
      menu_(options.ModeByte, results_) {
    // Single shot, because Tick arms each following period itself with the length the menu reports
    // by then.
    period_.setSingleShot(true);
    connect(&period_, &QTimer::timeout, this, &SimulatedStandPort::Tick);
}

void SimulatedStandPort::SetComNo(const QString& name) {
    if (name != name_ && open_)
        Close();
    name_ = name;
}

void SimulatedStandPort::Open() {
    if (open_)
        return;
    open_ = true;
    emit OnActivate();
}

void SimulatedStandPort::Close() {
    emit OnDeActivate();
    open_ = false;
    period_.stop();
}

void SimulatedStandPort::Flush() {
    rx_.clear();
}

qint64 SimulatedStandPort::Write(const QByteArray& bytes) {
    if (!open_)
        return -1;
    written_ += bytes;
    QList<standsim::StandMessage> out;
    for (char b : bytes)
        menu_.feed(static_cast<unsigned char>(b), out);
    Deliver(out);
    ArmPeriod(false);
    return bytes.size();
}

QByteArray SimulatedStandPort::readAll() {
    QByteArray all;
    all.swap(rx_);
    return all;
}

void SimulatedStandPort::RaiseError(int code, int channel) {
    QList<standsim::StandMessage> out;
    menu_.raiseError(code, channel, out);
    Deliver(out);
}

bool SimulatedStandPort::Play(const QByteArray& script, QString* error) {
    using K = standsim::ScenarioAction::Kind;
    const std::optional<QList<standsim::ScenarioAction>> actions =
        standsim::Scenario::parse(script, error);
    if (!actions)
        return false;
    // The whole script is checked before anything is scheduled, so a refused one has no partial
    // effect.
    for (const standsim::ScenarioAction& a : *actions) {
        if (a.What == K::Garble || a.What == K::Drop || a.What == K::Raw) {
            if (error)
                *error = QStringLiteral("a fault of the line needs the simulator on a pty");
            return false;
        }
    }
    // With `this` as context, actions still waiting are dropped when the port is destroyed.
    for (const standsim::ScenarioAction& a : *actions)
        QTimer::singleShot(int(a.AtMs), this, [this, a] { Act(a); });
    return true;
}

void SimulatedStandPort::Act(const standsim::ScenarioAction& a) {
    using K = standsim::ScenarioAction::Kind;
    QList<standsim::StandMessage> out;
    switch (a.What) {
    case K::Silent:
        silent_ = true;
        return;
    case K::Talk:
        silent_ = false;
        return;
    case K::Send:
        out.append({a.Type, a.Bytes});
        break;
    case K::Error:
        menu_.raiseError(a.Code, a.Channel, out);
        break;
    case K::Reset:
        // Feeds the menu directly, so this byte does not appear in Written().
        menu_.feed('>', out);
        Deliver(out);
        ArmPeriod(false);
        return;
    default:
        return;
    }
    Deliver(out);
}

// The answer arrives after the write returns, as it would from a line.
void SimulatedStandPort::Deliver(const QList<standsim::StandMessage>& messages) {
    // Messages of a silent stand are lost, not held back until it talks again.
    if (messages.isEmpty() || silent_)
        return;
    for (const standsim::StandMessage& m : messages)
        rx_ += standsim::FrameMessage(m.Type, m.Text);
    // The buffer is checked again when the timer fires: the port may have closed, or an earlier
    // readyRead may have led the reader to take everything.
    QTimer::singleShot(0, this, [this] {
        if (open_ && !rx_.isEmpty())
            emit readyRead();
    });
}

// A measurement started again counts its period afresh; nothing measured, no period.
void SimulatedStandPort::ArmPeriod(bool restart) {
    const int ms = menu_.periodMs();
    if (ms <= 0 || !open_) {
        period_.stop();
        armedEpoch_ = menu_.epoch();
        return;
    }
    // Bytes that leave the menu's epoch unchanged must not restart the period, or frequent writes
    // would keep putting off the measurement.
    if (!restart && period_.isActive() && armedEpoch_ == menu_.epoch())
        return;
    armedEpoch_ = menu_.epoch();
    // At a scale of 0.01, 1000 ms become 10 ms; 20 ms would round to 0 and are raised to 1.
    period_.start(std::max(1, int(std::lround(ms * options_.TimeScale))));
}

void SimulatedStandPort::Tick() {
    QList<standsim::StandMessage> out;
    menu_.tick(out);
    Deliver(out);
    ArmPeriod(true);
}

} // namespace provixm::testsupport
