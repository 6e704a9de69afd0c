#pragma once

#include <QList>
#include <QString>
#include <optional>

namespace provixm::data {

// The roles of an account, each holding every right of the one before it.
enum class Role { Operator, Verifier, Admin };

// What a role may or may not do once the database file holds accounts.
enum class Action {
    RunTest,
    EnterNumbers,
    Archive,
    Print,
    SignProtocol,
    EditProtocolData,
    EditMeterTypes,
    EditPrograms,
    DeleteArchivedTest,
    ManageAccounts,
};

// The one table of rights: an operator runs tests, enters meter numbers, archives and prints; a
// verifier also signs protocols and edits the protocol data; an admin also edits meter types and
// programs, deletes archived tests and manages accounts.
class Rights {
public:
    static bool Allows(Role role, Action action);
    // The least role that may do `action`.
    static Role Needed(Action action);
    // "Недостаточно прав: нужна роль «поверитель»", naming the least role that may do it.
    static QString RefusalText(Action action);

    // "оператор", "поверитель", "администратор": the role as the operator reads it.
    static QString RoleName(Role role);
    // "operator", "verifier", "admin": the role as the command line and the file spell it.
    static QString RoleCode(Role role);
    static std::optional<Role> RoleFromCode(const QString& code);

    static QList<Action> AllActions();
    static QList<Role> AllRoles();
};

} // namespace provixm::data
