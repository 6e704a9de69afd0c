#pragma once

#include "core/data/currentuser.h"

#include <QMainWindow>

class QTabWidget;

namespace provixm::session {
class OperatorInterface;
}

namespace provixm::base {

class ArchivePage;
class AuditPage;
class OutboxPage;
class ProgramPage;
class ProtocolPage;
class ReferencePage;
class TipPage;

// The database editor's window: meter types, test programs, protocol data, the stand's reference
// standards, the archive, the outbox to the laboratory archive and the audit trail on seven pages
// over the database file the stand's program uses at the same time. "Обновить" (F5) reads the
// file again on every page.
class BaseWindow : public QMainWindow {
    Q_OBJECT
public:
    static inline const QString Title = QStringLiteral("ProvixM — База данных");

    // `connection` is an open connection to the database file; templates are read from the
    // "Report" folder of `workingDir`.
    BaseWindow(const QString& connection, const QString& workingDir, session::OperatorInterface& ui,
               QWidget* parent = nullptr);

    TipPage& tipPage() { return *tips_; }
    ProgramPage& programPage() { return *programs_; }
    ProtocolPage& protocolPage() { return *protocol_; }
    ReferencePage& referencePage() { return *references_; }
    ArchivePage& archivePage() { return *archive_; }
    OutboxPage& outboxPage() { return *outbox_; }
    AuditPage& auditPage() { return *audit_; }
    QTabWidget& pages() { return *pages_; }
    // Who works with the editor: loaded from the file, logged in by main() when it holds
    // accounts; its rights guard every page's changes.
    data::CurrentUser& user() { return user_; }
    // Shows the logged-in user at the right of the status bar.
    void showUser();

    void refresh();

private:
    QTabWidget* pages_ = nullptr;
    TipPage* tips_ = nullptr;
    ProgramPage* programs_ = nullptr;
    ProtocolPage* protocol_ = nullptr;
    ReferencePage* references_ = nullptr;
    ArchivePage* archive_ = nullptr;
    OutboxPage* outbox_ = nullptr;
    AuditPage* audit_ = nullptr;
    data::CurrentUser user_;
};

} // namespace provixm::base
