/*
 * Runs the serial line to the stand over a QSerialPort. Line settings are kept in members: Open
 * hands them to the port, while a setter called on an open port passes its change on at once. Open
 * resolves the name to a device, opens it, takes the exclusive lock and empties the buffers before
 * it emits OnActivate. A failed Open emits nothing, so the caller tests Connected() and then
 * Busy(). Device errors on an open port end in onPortError, which closes it and emits lineLost.
 */
#include "tmycomm.h"

#include "core/link/portlock.h"

#include <QFileInfo>
#include <array>

namespace provixm::link {

int TMyComm::baudRateBits(int rate) {
    // Indexed by TBaudRate, so the enumeration and this table must change together: BR___4800 is 5
    // and kBits[5] is 4800.
    static constexpr std::array<int, 15> kBits = {110,   300,   600,    1200,   2400,
                                                  4800,  9600,  14400,  19200,  38400,
                                                  56000, 57600, 115200, 128000, 256000};
    if (rate < 0 || rate >= int(kBits.size()))
        return 9600;
    return kBits[rate];
}

TMyComm::TMyComm(QObject* parent) : StandPort(parent) {
    port_.setFlowControl(QSerialPort::NoFlowControl);
    connect(&port_, &QSerialPort::readyRead, this, &StandPort::readyRead);
    connect(&port_, &QSerialPort::errorOccurred, this, &TMyComm::onPortError);
}

void TMyComm::onPortError(QSerialPort::SerialPortError error) {
    // A hung-up device keeps reporting itself readable while every read fails: left open, the
    // port would spin the event loop for ever.
    const bool lost = error == QSerialPort::ResourceError || error == QSerialPort::ReadError ||
                      error == QSerialPort::WriteError;
    // Other errors, such as an unsupported setting, leave the port open, and a closed port has no
    // line to lose.
    if (!lost || !Connected())
        return;
    emit OnDeActivate();
    // Closed before lineLost goes out, so its slots already find Connected() false. The NoError
    // report from clearError() comes back to this slot and stops at the test above.
    port_.close();
    port_.clearError();
    emit lineLost();
}

TMyComm::~TMyComm() {
    Close();
}

void TMyComm::setStandDefaults() {
    SetBaudRate(BR___4800);
    SetStopBits(SB_ONESTOPBIT);
    SetParity(paNone);
    SetByteSize(8);
    SetBufferLen(300);
    SetReadTimeout(1000);
    SetWriteTimeout(1000);
}

void TMyComm::SetComNo(const QString& name) {
    if (name == comNo_)
        return;
    // The old name is still stored while Close() runs, so a slot on OnDeActivate that reads
    // ComNo() gets the port being closed.
    if (Connected())
        Close();
    comNo_ = name;
}

bool TMyComm::Connected() const {
    return port_.isOpen();
}

void TMyComm::Open() {
    if (Connected())
        return;
    busy_ = false;
    // Qt hands the stored line settings to the device while opening it. A link is followed to
    // its device, so that two names of one device are one port.
    const QFileInfo link(comNo_);
    // canonicalFilePath() is empty for a link whose target does not exist; the name is then opened
    // as given.
    const QString device = link.isSymLink() ? link.canonicalFilePath() : QString();
    const QString opened = device.isEmpty() ? comNo_ : device;
    port_.setPortName(opened);
    port_.setBaudRate(baudRateBits(baudRate_));
    applyByteSize();
    applyParity();
    applyStopBits();
    port_.setFlowControl(QSerialPort::NoFlowControl);
    port_.setReadBufferSize(bufferLen_);
    if (!port_.open(QIODevice::ReadWrite)) {
        // Refused although the device may be used: another opener holds it.
        const QFileInfo info(opened);
        // PermissionError alone could also mean that the user lacks rights to the device, so the
        // file's own permissions are tested to tell the two apart.
        busy_ =
            port_.error() == QSerialPort::PermissionError && info.isReadable() && info.isWritable();
        port_.clearError();
        return;
    }
    // The lock needs an open handle, so it can only follow open(). On refusal the port is closed
    // again and OnActivate is not emitted.
    if (!PortLock::Lock(port_.handle())) {
        busy_ = true;
        port_.close();
        port_.clearError();
        return;
    }
    // A port that refuses a setting (a pty has no modem lines) is used as it is.
    port_.setDataTerminalReady(true);
    port_.setRequestToSend(false);
    ApplyTimeouts();
    port_.flush();
    port_.clear(QSerialPort::AllDirections);
    port_.clearError();
    emit OnActivate();
}

void TMyComm::Close() {
    emit OnDeActivate();
    if (Connected()) {
        port_.flush();
        port_.clear(QSerialPort::AllDirections);
        port_.close();
        port_.clearError();
    }
    lastReadEmpty_ = false;
}

void TMyComm::Flush() {
    if (!Connected())
        return;
    // flush() first pushes what Qt can still send to the device; clear() then drops what is left
    // in both directions.
    port_.flush();
    port_.clear(QSerialPort::AllDirections);
}

qint64 TMyComm::Write(const QByteArray& bytes) {
    return Write(bytes.constData(), bytes.size());
}

qint64 TMyComm::Write(const char* buffer, qint64 count) {
    if (!Connected() || count <= 0)
        return 0;
    // The result counts bytes taken by Qt, not bytes already on the wire. An error here or in
    // flush() can reach onPortError within this call, so the port may be closed on return.
    const qint64 n = port_.write(buffer, count);
    // Hand the bytes to the device now rather than on the next event-loop pass.
    port_.flush();
    return n < 0 ? 0 : n;
}

qint64 TMyComm::WriteByte(char byte) {
    return Write(&byte, 1);
}

qint64 TMyComm::Read(char* buffer, qint64 count) {
    qint64 n = 0;
    if (Connected() && count > 0)
        n = port_.read(buffer, count);
    // A failed read gives -1 and is treated like an empty one, so callers never see a negative
    // count.
    if (n < 0)
        n = 0;
    lastReadEmpty_ = n == 0;
    return n;
}

char TMyComm::ReadByte() {
    // This start value is returned when nothing arrives. A received NUL byte looks the same; only
    // LastReadEmpty() separates them.
    char c = 0;
    Read(&c, 1);
    return c;
}

QByteArray TMyComm::readAll() {
    QByteArray bytes;
    if (Connected())
        bytes = port_.readAll();
    lastReadEmpty_ = bytes.isEmpty();
    return bytes;
}

qint64 TMyComm::InputCount() const {
    return Connected() ? port_.bytesAvailable() : 0;
}

bool TMyComm::ApplyTimeouts() {
    return Connected();
}

void TMyComm::SetBaudRate(TBaudRate rate) {
    if (rate == baudRate_)
        return;
    baudRate_ = rate;
    if (Connected())
        port_.setBaudRate(baudRateBits(baudRate_));
}

void TMyComm::SetStopBits(TStopBits bits) {
    if (bits == stopBits_)
        return;
    stopBits_ = bits;
    if (Connected())
        applyStopBits();
}

void TMyComm::SetParity(TParity parity) {
    parity_ = parity;
    if (Connected())
        applyParity();
}

void TMyComm::SetByteSize(int size) {
    byteSize_ = size;
    if (Connected())
        applyByteSize();
}

void TMyComm::SetBufferLen(int len) {
    if (len == bufferLen_)
        return;
    bufferLen_ = len;
    if (Connected())
        port_.setReadBufferSize(bufferLen_);
}

void TMyComm::SetReadTimeout(int ms) {
    if (ms == readTimeout_)
        return;
    readTimeout_ = ms;
    ApplyTimeouts();
}

void TMyComm::SetWriteTimeout(int ms) {
    if (ms == writeTimeout_)
        return;
    writeTimeout_ = ms;
    ApplyTimeouts();
}

void TMyComm::applyByteSize() {
    // Sizes the device cannot take are refused, as the platform refuses them.
    if (byteSize_ >= 5 && byteSize_ <= 8)
        port_.setDataBits(QSerialPort::DataBits(byteSize_));
}

void TMyComm::applyParity() {
    // Indexed by TParity because Qt numbers parities differently: paOdd is 1, while
    // QSerialPort::OddParity is 3.
    static constexpr std::array<QSerialPort::Parity, 5> kParity = {
        QSerialPort::NoParity, QSerialPort::OddParity, QSerialPort::EvenParity,
        QSerialPort::MarkParity, QSerialPort::SpaceParity};
    port_.setParity(kParity[parity_]);
}

void TMyComm::applyStopBits() {
    // Indexed by TStopBits, whose order must match; a cast would not do, as SB_ONESTOPBIT is 0 and
    // QSerialPort::OneStop is 1.
    static constexpr std::array<QSerialPort::StopBits, 3> kStop = {
        QSerialPort::OneStop, QSerialPort::OneAndHalfStop, QSerialPort::TwoStop};
    port_.setStopBits(kStop[stopBits_]);
}

} // namespace provixm::link
