#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QStringList>
#include <gtest/gtest.h>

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
