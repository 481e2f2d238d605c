#pragma once

#include <QTextBrowser>

// Read-only rich text from outside the application (backend messages): no
// resource is ever loaded (no remote or local images, no style sheets), and
// links open only when they pass the link check.
class KvRichTextView : public QTextBrowser {
    Q_OBJECT
public:
    explicit KvRichTextView(const QString &html, QWidget *parent = nullptr);
    // Fixes the width and takes exactly the height the text needs.
    void fitToWidth(int width);
    QVariant loadResource(int type, const QUrl &name) override;

    // What a click on `url` does: opens it in the system browser when the
    // link check allows it. Returns whether it was opened.
    static bool openCheckedLink(const QUrl &url);
};
