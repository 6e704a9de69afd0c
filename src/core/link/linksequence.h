#pragma once

#include "timescale.h"

#include <QByteArray>
#include <QObject>
#include <QTimer>
#include <deque>
#include <functional>

namespace provixm::link {

// A run of link steps that in the stand program held up the reader and the sender: command
// writes, waits and actions, done one after the other. Waits are timers, never sleeps.
class LinkSequence : public QObject {
    Q_OBJECT
public:
    // Writes a command (paced) and calls the continuation once its last byte is out.
    using Writer = std::function<void(const QByteArray&, std::function<void()>)>;

    LinkSequence(Writer writer, const TimeScale& time, QObject* parent = nullptr);

    LinkSequence& write(const QByteArray& command);
    LinkSequence& wait(int nominalMs);
    LinkSequence& call(std::function<void()> action);

    // Runs the steps; the first one starts at once.
    void start();
    bool running() const { return running_; }

signals:
    void waitStarted(int nominalMs);
    void finished();

private:
    struct Step {
        enum class Kind { Write, Wait, Call } kind;
        QByteArray bytes;
        int ms = 0;
        std::function<void()> action;
    };

    void runNext();

    Writer writer_;
    const TimeScale& time_;
    std::deque<Step> steps_;
    QTimer timer_;
    bool running_ = false;
    bool inRun_ = false;
    bool again_ = false;
};

} // namespace provixm::link
