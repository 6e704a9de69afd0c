#include "standlink.h"

#include "conversions.h"
#include "linksequence.h"

namespace provixm::link {

namespace {

constexpr int kPaceMs = 20;
constexpr int kDogMs = 5000;
constexpr int kRecuestMs = 10000;
constexpr int kErrorMs = 5000;
constexpr int kResetWaitMs = 5000;
constexpr int kResetStateMs = 100;
constexpr int kGoMs = 30;

bool isRerequested(const QByteArray& command, const QByteArray& key) {
    return (command == "=" && key == "T") || (command == "C" && key == "0");
}

} // namespace

StandLink::StandLink(StandPort& port, const TimeScale& time, QObject* parent)
    : QObject(parent), port_(port), time_(time) {
    for (QTimer* t : {&TDog, &TRecuest, &TError, &pumpTimer_, &paceTimer_})
        t->setSingleShot(true);
    paceTimer_.setTimerType(Qt::PreciseTimer);
    connect(&TDog, &QTimer::timeout, this, &StandLink::TDogTimer);
    connect(&TRecuest, &QTimer::timeout, this, &StandLink::TRecuestTimer);
    connect(&TError, &QTimer::timeout, this, &StandLink::TErrorTimer);
    connect(&pumpTimer_, &QTimer::timeout, this, &StandLink::pump);
    connect(&paceTimer_, &QTimer::timeout, this, &StandLink::onPaceTimer);
    connect(&port_, &StandPort::readyRead, this, &StandLink::onReadyRead);
    connect(&port_, &StandPort::lineLost, this, &StandLink::onLineLost);
    queue_.setOnEnqueue([this] { schedulePump(); });
}

StandLink::~StandLink() {
    queue_.setOnEnqueue({});
}

void StandLink::Enqueue(const TTrans& t) {
    queue_.Enqueue(t);
}

void StandLink::ClearQueue() {
    queue_.ClearQueue();
    schedulePump();
}

void StandLink::Transmit(const QByteArray& command) {
    submitWrite(command, {});
}

void StandLink::setBusy(bool busy) {
    busy_ = busy;
    if (!busy)
        schedulePump();
}

void StandLink::setErrorPending() {
    errorPending_ = true;
}

bool StandLink::OpenPort(const QString& portName) {
    port_.SetComNo(portName);
    flushLink();
    if (port_.Connected())
        return false;
    port_.Open();
    if (port_.Connected())
        return true;
    emit portUnavailable();
    return false;
}

void StandLink::ResetState() {
    newSequence()
        ->call([this] { flushLink(); })
        .wait(kResetStateMs)
        .call([this] { finishResetState(); })
        .start();
}

void StandLink::ResetStand() {
    newSequence()
        ->write(">")
        .wait(kResetWaitMs)
        .call([this] { flushLink(); })
        .wait(kResetStateMs)
        .call([this] {
            finishResetState();
            queue_.ClearQueue();
            emit standResetDone();
        })
        .start();
}

bool StandLink::isIdle() const {
    return queue_.CurrentCommand().isEmpty() && queue_.isEmpty() && !blocked();
}

bool StandLink::answersLastCommand(const QByteArray& payload) const {
    const QByteArray& key = queue_.AwaitedKey();
    return queue_.isEmpty() && !blocked() && !key.isEmpty() && payload.contains(key);
}

bool StandLink::blocked() const {
    return writing_ || !writes_.empty() || activeSequences_ > 0;
}

void StandLink::flushLink() {
    port_.Flush();
    // The held bytes stand for the driver's receive queue, which the flush discards.
    held_.clear();
    heldPos_ = 0;
}

void StandLink::finishResetState() {
    busy_ = false;
    emit linkStateReset();
}

void StandLink::onReadyRead() {
    const QByteArray bytes = port_.readAll();
    // Any byte ends a silent stretch; only a whole message allows a second warning.
    if (!bytes.isEmpty())
        dogTag_ = 0;
    held_.append(bytes);
    pump();
}

// Nothing awaited can come any more: the watchdog and re-request stop, the queue and the bytes
// not yet read are dropped. Writes under way run out on the closed port, which takes nothing.
void StandLink::onLineLost() {
    TDog.stop();
    TRecuest.stop();
    held_.clear();
    heldPos_ = 0;
    queue_.ClearQueue();
    busy_ = false;
    emit portLost();
    schedulePump();
}

void StandLink::schedulePump() {
    if (!pumpTimer_.isActive())
        pumpTimer_.start(0);
}

// One pass per byte, the sender first, as the stand program's idle loop did; a write or pause
// started by the sender or by a handler holds the remaining bytes until it is over. A modal box
// opened by a handler runs the event loop, and the reader goes on inside it as the stand
// program's did: all the loop's state lives in members, so a nested pass simply continues.
void StandLink::pump() {
    while (!blocked()) {
        const bool progressed = SendNext();
        if (blocked())
            break;
        if (heldPos_ < held_.size()) {
            feedByte(held_.at(heldPos_++));
            continue;
        }
        if (!progressed)
            break;
    }
    if (heldPos_ >= held_.size()) {
        held_.clear();
        heldPos_ = 0;
    }
    const bool nowIdle = isIdle();
    if (nowIdle && !wasIdle_)
        emit idle();
    wasIdle_ = nowIdle;
}

bool StandLink::SendNext() {
    if (busy_)
        return false;
    if (queue_.CurrentCommand().isEmpty()) {
        if (!queue_.NextCommand())
            return false;
        // An entry without a command text is passed over on this pass.
        if (queue_.CurrentCommand().isEmpty())
            return true;
    }
    const QByteArray command = queue_.CurrentCommand();
    const QByteArray key = queue_.AwaitedKey();
    if (command == "mode" && !key.isEmpty()) {
        // Nothing is sent: the queue stands until a stand message names the key.
        busy_ = true;
        armDogWhileAwaiting();
        return true;
    }
    auto next = [this] { queue_.NextCommand(); };
    LinkSequence& s = *newSequence();
    if (key == "pause") {
        s.write(command).call(next).wait(300);
    } else if (key == "pause3000") {
        s.write(command).call(next).wait(1700);
    } else if (key == "pause5000") {
        s.write(command).call(next).wait(5000);
    } else if (key == "null1000") {
        s.call(next).wait(5000);
    } else if (key == "null2000") {
        s.call(next).wait(2000);
    } else if (key == "@") {
        // An unreadable count waits nothing instead of stopping the sender for good.
        bool ok = false;
        const int ms = command.trimmed().toInt(&ok);
        s.wait(ok && ms > 0 ? ms : 0).call(next);
    } else if (key == "go") {
        s.wait(kGoMs).write(command).call(next);
    } else {
        if (!TDog.isActive())
            TDog.start(time_.ms(kDogMs));
        busy_ = true;
        s.write(command);
        if (isRerequested(command, key))
            s.call([this] { TRecuest.start(time_.ms(kRecuestMs)); });
    }
    s.start();
    return true;
}

void StandLink::feedByte(char byte) {
    switch (reader_.feed(byte)) {
    case MessageReader::Outcome::Complete: {
        const MessageReader::Message m = reader_.message();
        HandleMessage(m.type, m.payload);
        TDog.stop();
        dogTag_ = 0;
        dogWarned_ = false;
        // A message that did not carry the awaited key leaves the wait watched.
        armDogWhileAwaiting();
        break;
    }
    case MessageReader::Outcome::Dropped:
        emit messageDropped(reader_.message().type);
        break;
    case MessageReader::Outcome::None:
        break;
    }
}

void StandLink::HandleMessage(int type, const QByteArray& rawPayload) {
    const QByteArray payload = type < 9 ? DecodeIndicator(rawPayload) : rawPayload;
    emit messageReceived(type, payload);

    if (errorPending_) {
        TError.start(time_.ms(kErrorMs));
        errorPending_ = false;
    }

    if (type == 8) {
        if (payload.contains("ERR") && !payload.contains("CC")) {
            emit standErrorReceived(payload);
            return;
        }
        emit resultMessage(payload);
    }
    if (type == 12)
        emit standModeReceived(payload.isEmpty() ? '\0' : payload.at(0));

    // Read the key now: a result handler may have replaced the queue.
    const QByteArray key = queue_.AwaitedKey();
    if (!key.isEmpty() && payload.contains(key)) {
        emit keyAcknowledged(key);
        queue_.NextCommand();
        busy_ = false;
        TRecuest.stop();
    }
}

LinkSequence* StandLink::newSequence() {
    auto* s = new LinkSequence(
        [this](const QByteArray& command, std::function<void()> done) {
            submitWrite(command, std::move(done));
        },
        time_, this);
    ++activeSequences_;
    connect(s, &LinkSequence::waitStarted, this, &StandLink::waitStarted);
    connect(s, &LinkSequence::finished, this, [this, s] {
        --activeSequences_;
        s->deleteLater();
        pump();
    });
    return s;
}

// Writes never interleave: a command handed over while another is going out follows it.
void StandLink::submitWrite(const QByteArray& command, std::function<void()> done) {
    writes_.push_back({EncodeCommand(command), queue_.AwaitedKey(), std::move(done)});
    if (!writing_)
        startWriteJob();
}

void StandLink::startWriteJob() {
    writing_ = true;
    writePos_ = 0;
    const WriteJob& job = writes_.front();
    emit commandTransmitted(job.bytes, job.key);
    if (job.bytes.isEmpty())
        paceTimer_.start(0);
    else
        onPaceTimer();
}

// Each byte is followed by 20 ms; the job ends 20 ms after its last byte.
void StandLink::onPaceTimer() {
    if (writes_.empty()) {
        writing_ = false;
        return;
    }
    WriteJob& job = writes_.front();
    if (writePos_ < job.bytes.size()) {
        port_.Write(job.bytes.mid(writePos_, 1));
        ++writePos_;
        paceTimer_.start(time_.ms(kPaceMs));
        return;
    }
    std::function<void()> done = std::move(job.done);
    writes_.pop_front();
    writing_ = false;
    if (done)
        done();
    if (!writing_ && !writes_.empty())
        startWriteJob();
    pump();
}

// The tag counts silent periods. While a reply is awaited the watchdog runs on by itself, so
// that every command, not only the two asked again, is watched: the fourth silent period in a
// row warns the operator once. Nothing is sent again here: a repeated command is not harmless.
void StandLink::TDogTimer() {
    TDog.stop();
    if (dogTag_ >= 3) {
        if (!DogMessageShown && !dogWarned_) {
            DogMessageShown = true;
            dogWarned_ = true;
            emit sourceSilent();
            DogMessageShown = false;
        }
    } else {
        ++dogTag_;
    }
    armDogWhileAwaiting();
}

void StandLink::armDogWhileAwaiting() {
    if (busy_ && !dogWarned_ && port_.Connected() && !TDog.isActive())
        TDog.start(time_.ms(kDogMs));
}

void StandLink::TRecuestTimer() {
    const QByteArray& command = queue_.CurrentCommand();
    const QByteArray& key = queue_.AwaitedKey();
    if (!(rerequestHeld_ && rerequestHeld_()) && command == "=" && key == "T")
        busy_ = false;
    if (command == "C" && key == "0")
        busy_ = false;
    TRecuest.stop();
    pump();
}

void StandLink::TErrorTimer() {
    TError.stop();
    emit errorDisplayCleared();
}

} // namespace provixm::link
