#pragma once

#include "commandqueue.h"
#include "linkcontrol.h"
#include "messagereader.h"
#include "standport.h"
#include "timescale.h"
#include "ttrans.h"

#include <QByteArray>
#include <QObject>
#include <QTimer>
#include <deque>
#include <functional>

namespace provixm::link {

class LinkSequence;

// The main window's half of the stand link: reads and frames the stand's messages, releases
// queued commands by their awaited keys, sends the queue paced 20 ms per byte, and runs the
// watchdog, re-request and error-display timers. Event driven: bytes arrive by readyRead, every
// wait is a timer scaled by `time`. Bytes that arrive while a command is written or a pause runs
// are held and read afterwards, in arrival order. What a message means for the run (flags,
// result kind, which results reach a handler) is decided above the link, from its signals.
class StandLink : public QObject, public LinkControl {
    Q_OBJECT
public:
    StandLink(StandPort& port, const TimeScale& time, QObject* parent = nullptr);
    ~StandLink() override;

    // LinkControl
    void Enqueue(const TTrans& t) override;
    void ClearQueue() override;
    void Transmit(const QByteArray& command) override;
    void ResetStand() override;
    void setBusy(bool busy) override;
    void setErrorPending() override;
    CommandQueue& queue() override { return queue_; }

    // Opens the chosen port. False when it was already open under that name (nothing more is
    // done, the caller sends no reset) or when it cannot be opened (portUnavailable).
    bool OpenPort(const QString& portName);
    // Flush, 100 ms, then: not busy and linkStateReset.
    void ResetState();
    // The main window closes: the watchdog stays quiet.
    void stopWatchdog() { TDog.stop(); }
    // While it holds, a re-requested "=" awaiting "T" waits for the operator, not the stand.
    void setRerequestHeld(std::function<bool()> held) { rerequestHeld_ = std::move(held); }

    bool isBusy() const { return busy_; }
    // Nothing current, the queue empty, nothing being written and no pause running.
    bool isIdle() const;
    bool isErrorPending() const { return errorPending_; }
    // The message answers the only command still outstanding: the link is idle after it.
    bool answersLastCommand(const QByteArray& payload) const;
    StandPort& port() const { return port_; }

signals:
    // Every complete message, before its result is passed on and before it releases a command:
    // payload decoded for types below 9, raw (without its 0) otherwise.
    void messageReceived(int type, const QByteArray& payload);
    // A type-8 message that is not a stand error, as decoded.
    void resultMessage(const QByteArray& decodedPayload);
    // A type-8 message with "ERR" and without "CC"; it releases no command.
    void standErrorReceived(const QByteArray& decodedPayload);
    // Type 12: the stand's mode in the first payload byte.
    void standModeReceived(char modeByte);
    // A garbled message dropped because its payload grew past the limit.
    void messageDropped(int type);
    // A command starts going out: the bytes on the line and the key then awaited.
    void commandTransmitted(const QByteArray& encodedCommand, const QByteArray& awaitedKey);
    // A pause of the sender or of a reset begins (nominal milliseconds, before scaling).
    void waitStarted(int nominalMs);
    // A message contained the awaited key; the queue's next entry becomes current after it.
    void keyAcknowledged(const QByteArray& key);
    // The link's state was reset (after a flush): what the stand was set to is unknown.
    void linkStateReset();
    void standResetDone();
    // The chosen port cannot be opened.
    void portUnavailable();
    // The open port lost its line: it is closed, the queue and the unread bytes are dropped.
    void portLost();
    // The stand has been silent for the watchdog's periods.
    void sourceSilent();
    void errorDisplayCleared();
    // The link has become idle (see isIdle).
    void idle();

private:
    struct WriteJob {
        QByteArray bytes;
        QByteArray key;
        std::function<void()> done;
    };

    void onReadyRead();
    void onLineLost();
    void schedulePump();
    void pump();
    bool blocked() const;
    bool SendNext();
    void feedByte(char byte);
    void HandleMessage(int type, const QByteArray& rawPayload);
    void flushLink();
    void finishResetState();

    LinkSequence* newSequence();
    void submitWrite(const QByteArray& command, std::function<void()> done);
    void startWriteJob();
    void onPaceTimer();

    void TDogTimer();
    void armDogWhileAwaiting();
    void TRecuestTimer();
    void TErrorTimer();

    StandPort& port_;
    const TimeScale& time_;
    std::function<bool()> rerequestHeld_;
    CommandQueue queue_;
    MessageReader reader_;

    // Bytes read from the port and not yet handed to the reader.
    QByteArray held_;
    qsizetype heldPos_ = 0;

    std::deque<WriteJob> writes_;
    qsizetype writePos_ = 0;
    bool writing_ = false;
    QTimer paceTimer_;
    int activeSequences_ = 0;

    bool busy_ = false;
    bool errorPending_ = false;
    // The watchdog box is open (no second box stacks on it).
    bool DogMessageShown = false;
    // The box was shown in this silent stretch; the next stand message allows it again.
    bool dogWarned_ = false;
    int dogTag_ = 0;

    QTimer TDog;
    QTimer TRecuest;
    QTimer TError;
    QTimer pumpTimer_;

    bool wasIdle_ = true;
};

} // namespace provixm::link
