#pragma once

#include <QMessageBox>
#include <QObject>
#include <QString>
#include <QTimer>
#include <map>
#include <vector>

namespace provixm::gui::test {

// Answers every modal message box as soon as it appears, keeping what it showed: the operator
// who reads the box and presses its default button.
class BoxCloser : public QObject {
    Q_OBJECT
public:
    struct Box {
        QString caption;
        QString text;
        int icon = 0; // QMessageBox::Icon
        bool onTop = false;
    };

    BoxCloser();

    std::vector<Box> boxes;
    QStringList Texts() const;
    // The box with this text is answered with `button` instead of its default one.
    void Answer(const QString& text, QMessageBox::StandardButton button) {
        answers_[text] = button;
    }
    // Every box whose text starts so is answered with `button`.
    void AnswerStartingWith(const QString& start, QMessageBox::StandardButton button) {
        startAnswers_[start] = button;
    }

private:
    void Look();

    QTimer timer_;
    int shots_ = 0;
    std::map<QString, QMessageBox::StandardButton> answers_;
    std::map<QString, QMessageBox::StandardButton> startAnswers_;
};

} // namespace provixm::gui::test
