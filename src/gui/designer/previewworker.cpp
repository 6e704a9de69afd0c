#include "gui/designer/previewworker.h"

#include "reports_render/protocolrenderer.h"

#include <QDeadlineTimer>
#include <QTextDocument>
#include <QThread>

namespace provixm::gui {

namespace {

// How long the typing has to pause before the rest of a preview is made.
constexpr int kRestAfterMs = 250;

} // namespace

PreviewWorker::PreviewWorker(QObject* parent) : QObject(parent) {
    threads_.setObjectName(QStringLiteral("designer preview"));
    threads_.setMaxThreadCount(2);
    // The threads stay while the designer is open: their font caches stay warm.
    threads_.setExpiryTimeout(-1);
}

PreviewWorker::~PreviewWorker() {
    // The preview being made stops at its next step; its result is not delivered.
    Supersede();
    threads_.waitForDone();
}

int PreviewWorker::Request(const QString& text, std::shared_ptr<const reports::ReportData> data,
                           int first, int last) {
    const int request = ++latest_;
    threads_.start([this, request, text, data = std::move(data), first, last] {
        const auto superseded = [this, request] { return latest_ != request; };
        // Requests queued behind a newer one are skipped at once.
        if (superseded())
            return;
        // The laid-out protocol stays on this thread: only pictures cross to the window.
        std::unique_ptr<QTextDocument> doc;
        std::optional<reports_render::ProtocolPreview> preview =
            reports_render::ProtocolPreview::Render(text, *data, first, last, superseded, &doc);
        if (!preview)
            return;
        Deliver(request, [this, request, preview = std::move(*preview)] {
            emit rendered(request, preview);
        });
        // The whole protocol is laid out only once the typing pauses: the next keystroke's
        // preview would otherwise share the processor with this one's rest.
        QDeadlineTimer pause(kRestAfterMs);
        while (doc && !superseded() && !pause.hasExpired())
            QThread::msleep(10);
        if (!doc || superseded())
            return;
        const int pages = std::max(1, doc->pageCount());
        Deliver(request, [this, request, pages] { emit pageCount(request, pages); });
        // The pages in view first, then the others from the top.
        QList<int> order;
        for (int i = std::max(0, first); i <= std::min(last, pages - 1); ++i)
            order << i;
        for (int i = 0; i < pages; ++i)
            if (!order.contains(i))
                order << i;
        for (const int i : order) {
            if (superseded())
                return;
            QImage page = reports_render::ProtocolRenderer::PageImage(*doc, i, pages);
            Deliver(request, [this, request, i, page = std::move(page)] {
                emit pagePainted(request, i, page);
            });
        }
    });
    return request;
}

void PreviewWorker::Deliver(int request, std::function<void()> emitIt) {
    QMetaObject::invokeMethod(
        this,
        [this, request, emitIt = std::move(emitIt)] {
            if (request == latest_)
                emitIt();
        },
        Qt::QueuedConnection);
}

} // namespace provixm::gui
