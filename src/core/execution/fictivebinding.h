#pragma once

#include <QObject>

namespace provixm::data {
class TDM;
}
namespace provixm::session {
class Session;
}

namespace provixm::execution {

// The two "Ввод фиктивного" boxes, DBFictive of the manual panel and DBFictiveA of the program
// side panel, are two views of one field, THand.PFictive. Unticking either box (the operator,
// or the stand's mode report that disables them) clears the field and posts the row; ticking
// sets it; whenever the row is read or changed both boxes show the field.
class FictiveBinding : public QObject {
    Q_OBJECT
public:
    FictiveBinding(session::Session& session, data::TDM& tdm, QObject* parent = nullptr);

private:
    void boxChanged(bool checked);
    void rowChanged();

    session::Session& session_;
    data::TDM& tdm_;
};

} // namespace provixm::execution
