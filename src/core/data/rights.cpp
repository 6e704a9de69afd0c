/*
 * Decides what a role may do by mapping an action to the least role for it and comparing ranks.
 * The permission check and the refusal text both go through that one mapping, so they agree on the
 * role needed. Codes are turned back into roles by searching the function that spells them.
 */
#include "core/data/rights.h"

namespace provixm::data {

Role Rights::Needed(Action action) {
    switch (action) {
    case Action::RunTest:
    case Action::EnterNumbers:
    case Action::Archive:
    case Action::Print:
        return Role::Operator;
    case Action::SignProtocol:
    case Action::EditProtocolData:
        return Role::Verifier;
    case Action::EditMeterTypes:
    case Action::EditPrograms:
    case Action::DeleteArchivedTest:
    case Action::ManageAccounts:
        return Role::Admin;
    }
    // Reached by a value the switch does not list: it then needs the strictest role instead of
    // being open to an operator.
    return Role::Admin;
}

bool Rights::Allows(Role role, Action action) {
    // Compares enumerator order, so Role must stay listed from weakest to strongest: a Verifier
    // (1) passes for Print, which needs 0, and fails for EditPrograms, which needs 2.
    return static_cast<int>(role) >= static_cast<int>(Needed(action));
}

QString Rights::RefusalText(Action action) {
    return QStringLiteral("Недостаточно прав: нужна роль «%1»").arg(RoleName(Needed(action)));
}

QString Rights::RoleName(Role role) {
    switch (role) {
    case Role::Operator:
        return QStringLiteral("оператор");
    case Role::Verifier:
        return QStringLiteral("поверитель");
    case Role::Admin:
        return QStringLiteral("администратор");
    }
    return {};
}

QString Rights::RoleCode(Role role) {
    switch (role) {
    case Role::Operator:
        return QStringLiteral("operator");
    case Role::Verifier:
        return QStringLiteral("verifier");
    case Role::Admin:
        return QStringLiteral("admin");
    }
    return {};
}

std::optional<Role> Rights::RoleFromCode(const QString& code) {
    // The match is exact, case included: "admin" gives Role::Admin, "Admin" gives nullopt.
    for (Role role : AllRoles())
        if (RoleCode(role) == code)
            return role;
    return std::nullopt;
}

QList<Action> Rights::AllActions() {
    return {Action::RunTest,        Action::EnterNumbers, Action::Archive,
            Action::Print,          Action::SignProtocol, Action::EditProtocolData,
            Action::EditMeterTypes, Action::EditPrograms, Action::DeleteArchivedTest,
            Action::ManageAccounts};
}

QList<Role> Rights::AllRoles() {
    return {Role::Operator, Role::Verifier, Role::Admin};
}

} // namespace provixm::data
