#pragma once

#include <QAbstractScrollArea>
#include <QImage>
#include <QList>
#include <utility>

namespace provixm::gui {

// The designer's preview: the protocol's A4 pages one below the other on a grey ground, as
// pictures made off the window's thread, so showing new pages only costs painting what is in
// view.
class PreviewPages : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit PreviewPages(QWidget* parent = nullptr);

    // The first pictures of a new protocol, from page `first` on: the other pages show blank
    // until SetPage, and the page count stays until SetPageCount. The view keeps its place.
    void SetPages(int first, const QList<QImage>& pages, QString text);
    void SetPageCount(int pages);
    void SetPage(int index, const QImage& page);
    // The first and last page the view shows now (as far as pages are there).
    std::pair<int, int> PagesInView() const;
    int PageCount() const { return int(pages_.size()); }
    // The text on the pages, as a reader would copy it.
    const QString& PlainText() const { return text_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // The size of all pages with the gaps between and around them.
    QSize ContentSize() const;
    // Where page `index` starts, from the top of all pages.
    int PageTop(int index) const;
    void UpdateScrollBars();

    // Every page has the size of an A4 page at 96 dpi.
    QSize pageSize_;
    QList<QImage> pages_;
    QString text_;
};

} // namespace provixm::gui
