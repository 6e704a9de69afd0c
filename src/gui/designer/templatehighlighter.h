#pragma once

#include <QRegularExpression>
#include <QSyntaxHighlighter>
#include <QTextCharFormat>

namespace provixm::gui {

// Colours a protocol template: HTML tags, attributes, entities and comments, and the Mustache
// tags on top of them (sections apart from fields).
class TemplateHighlighter : public QSyntaxHighlighter {
    Q_OBJECT
public:
    explicit TemplateHighlighter(QTextDocument* document);

    // The formats, for tests that read what a position was given.
    static QColor SectionColour();
    static QColor FieldColour();
    static QColor TagColour();

protected:
    void highlightBlock(const QString& text) override;

private:
    struct Rule {
        QRegularExpression pattern;
        QTextCharFormat format;
    };
    QList<Rule> rules_;
    QTextCharFormat comment_;
};

} // namespace provixm::gui
