#pragma once

#include "session/operatorinterface.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QStringList>
#include <gtest/gtest.h>

// Records what the link tells the operator; answers every question with "no".
class ScriptedOperator : public provixm::session::OperatorInterface {
public:
    using provixm::session::OperatorInterface::showMessage;
    void showMessage(const QString& text, const QString&, provixm::session::MessageIcon) override {
        messages << text;
    }
    bool askYesNo(const QString&, const QString&, provixm::session::MessageIcon) override {
        return false;
    }
    std::array<double, 3> askReadings(const provixm::session::ReadingsRequest& r) override {
        return r.Previous;
    }
    QStringList messages;
};

// The stand's display code of a readable text (the inverse of DecodeIndicator).
QByteArray displayCode(const QByteArray& text);

// One framed stand message: type character, payload, 0 byte.
inline QByteArray frame(char type, const QByteArray& payload) {
    return QByteArray(1, type) + payload + QByteArray(1, '\0');
}

// A type-8 message whose decoded text is the given one.
inline QByteArray indicator(const QByteArray& text) {
    return frame('8', displayCode(text));
}

// The Qt application object the link's timers need.
class QtEnvironment : public ::testing::Environment {
public:
    void SetUp() override;
    void TearDown() override;

private:
    QCoreApplication* app_ = nullptr;
};
