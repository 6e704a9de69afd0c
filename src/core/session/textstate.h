#pragma once

#include <QObject>
#include <QString>

namespace provixm::session {

// The text of one label or panel (PError, Lmode, LTime, LTimeDec), named as the window names it.
class TextState : public QObject {
    Q_OBJECT
public:
    explicit TextState(const QString& name, const QString& text = {}, QObject* parent = nullptr)
        : QObject(parent), text_(text) {
        setObjectName(name);
    }

    const QString& Text() const { return text_; }
    void SetText(const QString& text) {
        if (text_ == text)
            return;
        text_ = text;
        emit textChanged(text_);
    }

signals:
    void textChanged(const QString& text);

private:
    QString text_;
};

} // namespace provixm::session
