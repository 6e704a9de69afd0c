#pragma once

#include "ptyport.h"
#include "resultgenerator.h"
#include "scenario.h"
#include "standmenu.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QSocketNotifier>
#include <QString>
#include <QTimer>
#include <memory>
#include <random>

namespace provixm::standsim {

// The simulated stand on its line: reads the program's keystrokes as they arrive, lets the
// menu answer, paces the measuring periods with a timer and plays the scenario.
class StandSimulator : public QObject {
    Q_OBJECT
public:
    struct Options {
        QString Link;   // stable symlink to the pty's slave
        QString Device; // a serial device instead of a new pty
        double TimeScale = 1.0;
        char ModeByte = '7';
        ResultGenerator::Config Results;
        QList<ScenarioAction> Script;
        QString StateFile;
        bool Verbose = false;
    };

    explicit StandSimulator(const Options& options, QObject* parent = nullptr);
    ~StandSimulator() override;

    // Opens the line; on success the path the program should open is path().
    bool start(QString* error);
    QString path() const { return port_.path(); }

private:
    void onReadable();
    void onWritable();
    void onResultTimer();
    void runAction(const ScenarioAction& a);
    void send(const QList<StandMessage>& messages);
    void writeBytes(QByteArray bytes);
    void flush();
    void armResultTimer(bool restart);
    void writeState();

    Options options_;
    PtyPort port_;
    ResultGenerator results_;
    StandMenu menu_;
    std::unique_ptr<QSocketNotifier> readNotifier_;
    std::unique_ptr<QSocketNotifier> writeNotifier_;
    QTimer resultTimer_;
    QElapsedTimer clock_;
    quint64 armedEpoch_ = ~quint64(0);
    QByteArray outBuf_;
    bool silent_ = false;
    double garble_ = 0;
    double drop_ = 0;
    std::mt19937_64 lineRng_;
    QByteArray lastState_;
    bool linked_ = false;
};

} // namespace provixm::standsim
