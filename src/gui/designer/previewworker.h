#pragma once

#include "core/reports/reportdata.h"
#include "reports_render/protocolpreview.h"

#include <QObject>
#include <QThreadPool>
#include <atomic>
#include <functional>
#include <memory>

namespace provixm::gui {

// Makes the designer's previews on threads of its own, away from the window's thread. Only the
// newest request counts: a request made stale by a newer one stops at its next step or is
// dropped when done, so a stale preview never replaces a newer one. A second thread starts the
// newest request while the stale one is still finishing its step, so it does not wait for it.
class PreviewWorker : public QObject {
    Q_OBJECT
public:
    explicit PreviewWorker(QObject* parent = nullptr);
    ~PreviewWorker() override;

    // A newer text is coming: the preview being made stops at its next step.
    void Supersede() { ++latest_; }
    // Makes the preview of `text` with `data`, the pages `first` to `last` (those in view)
    // painted first: `rendered` follows; once no newer request came for a moment, `pageCount`
    // when the whole protocol is laid out and `pagePainted` for every page with its footer,
    // those in view first; unless a newer request or Supersede comes first. Returns the
    // request's number.
    int Request(const QString& text, std::shared_ptr<const reports::ReportData> data, int first,
                int last);
    // The number of the newest request.
    int Latest() const { return latest_; }

signals:
    // The preview of the newest request, on the window's thread.
    void rendered(int request, const provixm::reports_render::ProtocolPreview& preview);
    // The protocol laid out whole has this many pages.
    void pageCount(int request, int pages);
    // A page painted whole, footer included.
    void pagePainted(int request, int index, const QImage& page);

private:
    // Runs `emitIt` on the window's thread if `request` is still the newest by then.
    void Deliver(int request, std::function<void()> emitIt);

    QThreadPool threads_;
    std::atomic<int> latest_{0};
};

} // namespace provixm::gui
