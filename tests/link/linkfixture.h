#pragma once

#include "linktestsupport.h"
#include "memoryport.h"
#include "scriptedoperator.h"

#include "core/execution/messagerules.h"
#include "core/link/standlink.h"
#include "core/session/session.h"

#include <QTest>
#include <gtest/gtest.h>

// A link with its message rules over the in-memory port, its waits scaled by 0.01, with every event
// it reports kept in order: "tx:<bytes>" for a command going out, "wait:<ms>" for a nominal pause,
// "rx:<type>" for a complete message, and the requests to the test window.
class LinkFixture : public ::testing::Test {
protected:
    LinkFixture();

    // Lets the event loop run until the condition holds (false when it never does).
    bool waitFor(const std::function<bool()>& condition, int timeoutMs = 3000);
    bool waitIdle() {
        return waitFor([this] { return link.isIdle(); });
    }
    // Lets timers run for a while, e.g. to see that something is not repeated.
    void runFor(int ms) { QTest::qWait(ms); }

    // Puts a command with the given key in waiting ("mode" sends nothing).
    void awaitKey(const QByteArray& key);

    provixm::testsupport::ScriptedOperator ui;
    provixm::session::Session session{ui};
    MemoryPort port;
    provixm::link::StandLink link{port, session.Time};
    provixm::execution::MessageRules rules{session, link};
    QStringList events;
    QList<QByteArray> results, errors;
    int goEnables = 0, navigations = 0;
    QList<int> countdowns;
};
