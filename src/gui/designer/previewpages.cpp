/*
 * Draws a column of equally sized page pictures in a scroll area and works out which pages are in
 * view. Positions follow from the page height and the gap alone, so a page without a picture still
 * takes its full place. Calls that can change the page count renew the scroll ranges before
 * repainting.
 */
#include "gui/designer/previewpages.h"

#include "reports_render/protocolrenderer.h"

#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>

namespace provixm::gui {

namespace {

// Grey between and around the pages, as in a print preview.
constexpr int kGap = 12;

} // namespace

PreviewPages::PreviewPages(QWidget* parent)
    : QAbstractScrollArea(parent), pageSize_(reports_render::ProtocolRenderer::PageImageSize()) {
    viewport()->setBackgroundRole(QPalette::Mid);
    viewport()->setAutoFillBackground(true);
    verticalScrollBar()->setSingleStep(40);
    horizontalScrollBar()->setSingleStep(40);
}

void PreviewPages::SetPages(int first, const QList<QImage>& pages, QString text) {
    // With 10 pages shown, first = 3 and 2 new pictures, max(10, 5) keeps 10 pages, so the scroll
    // range does not shrink under the operator. The list is made anew to drop the old protocol's
    // pictures.
    const qsizetype count = std::max(pages_.size(), first + pages.size());
    pages_ = QList<QImage>(count);
    for (qsizetype i = 0; i < pages.size(); ++i)
        pages_[first + i] = pages[i];
    text_ = std::move(text);
    UpdateScrollBars();
    viewport()->update();
}

void PreviewPages::SetPageCount(int pages) {
    pages_.resize(std::max(0, pages));
    UpdateScrollBars();
    viewport()->update();
}

void PreviewPages::SetPage(int index, const QImage& page) {
    if (index < 0 || index >= pages_.size())
        return;
    pages_[index] = page;
    viewport()->update();
}

int PreviewPages::PageTop(int index) const {
    return kGap + index * (pageSize_.height() + kGap);
}

std::pair<int, int> PreviewPages::PagesInView() const {
    const int step = pageSize_.height() + kGap;
    const int top = verticalScrollBar()->value();
    // With a page height of 100 the step is 112. At scroll 118 in a view 300 high, first is 106 /
    // 112 = 0 and last is 406 / 112 = 3. A gap counts with the page above it.
    const int first = std::max(0, (top - kGap) / step);
    const int last = std::max(first, (top + viewport()->height() - kGap) / step);
    return {first, last};
}

QSize PreviewPages::ContentSize() const {
    // The top of the page after the last one is the full height, closing gap included.
    return {pageSize_.width() + 2 * kGap, PageTop(int(pages_.size()))};
}

void PreviewPages::UpdateScrollBars() {
    const QSize content = ContentSize();
    const QSize view = viewport()->size();
    verticalScrollBar()->setPageStep(view.height());
    verticalScrollBar()->setRange(0, std::max(0, content.height() - view.height()));
    horizontalScrollBar()->setPageStep(view.width());
    horizontalScrollBar()->setRange(0, std::max(0, content.width() - view.width()));
}

void PreviewPages::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    UpdateScrollBars();
}

void PreviewPages::paintEvent(QPaintEvent* event) {
    QPainter painter(viewport());
    const QRect dirty = event->rect();
    const int contentWidth = ContentSize().width();
    // Centred while the pane is wider than a page, else scrolled sideways.
    const int left = contentWidth < viewport()->width()
                         ? (viewport()->width() - contentWidth) / 2 + kGap
                         : kGap - horizontalScrollBar()->value();
    const int scroll = verticalScrollBar()->value();
    for (int i = 0; i < pages_.size(); ++i) {
        const QRect at(QPoint(left, PageTop(i) - scroll), pageSize_);
        // Pages run downwards, so all later ones are below the dirty area too.
        if (at.top() > dirty.bottom())
            break;
        if (!at.intersects(dirty))
            continue;
        // Only the dirty part is drawn. Subtracting the page's corner gives picture coordinates:
        // for a page at y = -88, view row 0 is picture row 88.
        const QRect piece = at.intersected(dirty);
        if (pages_[i].isNull())
            painter.fillRect(piece, Qt::white);
        else
            painter.drawImage(piece, pages_[i], piece.translated(-at.topLeft()));
    }
}

} // namespace provixm::gui
