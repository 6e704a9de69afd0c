#pragma once

#include "standport.h"

#include <QSerialPort>

namespace provixm::link {

// The serial port to the stand: raw 8-bit transfer, no flow control, DTR raised and RTS not,
// NUL bytes delivered. Settings are kept here and handed to the device on Open; a full device
// path (such as a pty) is a valid ComNo.
class TMyComm : public StandPort {
    Q_OBJECT
public:
    enum TBaudRate {
        BR____110,
        BR____300,
        BR____600,
        BR___1200,
        BR___2400,
        BR___4800,
        BR___9600,
        BR__14400,
        BR__19200,
        BR__38400,
        BR__56000,
        BR__57600,
        BR_115200,
        BR_128000,
        BR_256000
    };
    enum TStopBits { SB_ONESTOPBIT, SB_ONE5STOPBITS, SB_TWOSTOPBITS };
    enum TParity { paNone, paOdd, paEven, paMark, paSpace };

    // Bit/s of a rate; a value outside the enumeration gives 9600.
    static int baudRateBits(int rate);

    explicit TMyComm(QObject* parent = nullptr);
    ~TMyComm() override;

    // The values the main window gives its port: 4800 bit/s, 8N1, 300-byte buffer, 1 s time-outs.
    void setStandDefaults();

    QString ComNo() const override { return comNo_; }
    void SetComNo(const QString& name) override;
    bool Connected() const override;
    void Open() override;
    void Close() override;
    void Flush() override;
    qint64 Write(const QByteArray& bytes) override;
    QByteArray readAll() override;

    qint64 Write(const char* buffer, qint64 count);
    qint64 WriteByte(char byte);
    qint64 Read(char* buffer, qint64 count);
    // Returns 0 when nothing was read (LastReadEmpty tells).
    char ReadByte();
    qint64 InputCount() const;
    bool LastReadEmpty() const { return lastReadEmpty_; }
    // The last Open found the device held by another opener (under any of its names).
    bool Busy() const { return busy_; }
    // Qt's port never blocks on a read or write, so the time-outs only take effect as values;
    // false on a closed port, as the platform refuses them there.
    bool ApplyTimeouts();

    TBaudRate BaudRate() const { return baudRate_; }
    void SetBaudRate(TBaudRate rate);
    TStopBits StopBits() const { return stopBits_; }
    void SetStopBits(TStopBits bits);
    TParity Parity() const { return parity_; }
    void SetParity(TParity parity);
    int ByteSize() const { return byteSize_; }
    void SetByteSize(int size);
    int BufferLen() const { return bufferLen_; }
    void SetBufferLen(int len);
    int ReadTimeout() const { return readTimeout_; }
    void SetReadTimeout(int ms);
    int WriteTimeout() const { return writeTimeout_; }
    void SetWriteTimeout(int ms);

private:
    // A read, write or device error of an open port: the line is closed and reported lost.
    void onPortError(QSerialPort::SerialPortError error);
    void applyByteSize();
    void applyParity();
    void applyStopBits();

    QSerialPort port_;
    QString comNo_ = QStringLiteral("Com1");
    TBaudRate baudRate_ = BR___9600;
    TStopBits stopBits_ = SB_ONESTOPBIT;
    TParity parity_ = paNone;
    int byteSize_ = 8;
    int bufferLen_ = 300;
    int readTimeout_ = 1000;
    int writeTimeout_ = 1000;
    bool lastReadEmpty_ = true;
    bool busy_ = false;
};

} // namespace provixm::link
