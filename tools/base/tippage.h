#pragma once

#include "core/data/currentuser.h"
#include "core/data/tiprecord.h"

#include <QString>
#include <QVector>
#include <QWidget>
#include <optional>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace provixm::session {
class OperatorInterface;
}

namespace provixm::base {

// The page of meter types (TTip): the list with its search field on the left, the form of the
// chosen type on the right, with add, copy, save and delete.
class TipPage : public QWidget {
    Q_OBJECT
public:
    TipPage(const QString& connection, session::OperatorInterface& ui, QWidget* parent = nullptr);
    // The user whose rights guard the page's changes; none: everything allowed.
    void setUser(const data::CurrentUser* user) { user_ = user; }
    // The name changes are recorded under in the audit trail.
    QString actor() const { return user_ ? user_->actorName() : QStringLiteral("—"); }

    // Reads the types from the file again, keeping the chosen one when it is still there.
    void refresh();
    // Chooses the type with this key; false when the list has none.
    bool choose(int key);
    int currentKey() const { return current_.PIndex; }

    // Stores the form (the operator's "Сохранить"); false after a message saying why.
    bool save();
    void addNew();
    void copyCurrent();
    bool removeCurrent();

signals:
    // The list of types changed in the file.
    void typesChanged();
    // A save went through; the text says what was written.
    void saved(const QString& text);

private:
    void buildForm();
    void fillList();
    void showRecord(const data::TipRecord& tip);
    // The form's values; none after a message naming a field that holds no number.
    std::optional<data::TipRecord> readForm();
    void energyChanged();
    void instrumentChanged();
    void listRowChanged(int row);

    QString connection_;
    session::OperatorInterface& ui_;
    const data::CurrentUser* user_ = nullptr;
    QVector<data::TipRecord> tips_;
    data::TipRecord current_;

    QLineEdit* search_ = nullptr;
    QListWidget* list_ = nullptr;
    QLineEdit* tip_ = nullptr;
    QLineEdit* ident_ = nullptr;
    QLineEdit* maker_ = nullptr;
    QComboBox* instrument_ = nullptr;
    QComboBox* phase_ = nullptr;
    QComboBox* energy_ = nullptr;
    QLineEdit* classT_ = nullptr;
    QLineEdit* unom_ = nullptr;
    QLineEdit* inom_ = nullptr;
    QLineEdit* imax_ = nullptr;
    QLineEdit* reductRate_ = nullptr;
    QComboBox* reductUnit_ = nullptr;
    QComboBox* diapason_ = nullptr;
    QPushButton* save_ = nullptr;
};

} // namespace provixm::base
