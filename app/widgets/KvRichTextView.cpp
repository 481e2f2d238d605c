/*
 * Shows HTML at its full height, without scroll bars, and lets a clicked link reach the system
 * browser only through one check.
 */
#include "widgets/KvRichTextView.h"

#include "platform/KvPlatform.h"
#include "utils/KvFiles.h"

#include <QDebug>
#include <QTextDocument>

KvRichTextView::KvRichTextView(const QString &html, QWidget *parent) : QTextBrowser(parent)
{
    // With both off, a click neither moves the view nor launches anything; it only emits
    // anchorClicked, handled below.
    setOpenLinks(false);
    setOpenExternalLinks(false);
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    document()->setDocumentMargin(0);
    setHtml(html);
    connect(this, &QTextBrowser::anchorClicked, this, [](const QUrl &url) { openCheckedLink(url); });
}

QVariant KvRichTextView::loadResource(int, const QUrl &)
{
    return {};
}

void KvRichTextView::fitToWidth(int width)
{
    setFixedWidth(width);
    // The wrap width comes first because the height depends on it: 100.2 rounds up to 101, plus 2
    // gives 103.
    document()->setTextWidth(width);
    setFixedHeight(qCeil(document()->size().height()) + 2);
}

bool KvRichTextView::openCheckedLink(const QUrl &url)
{
    if (!KvLinks::isOpenable(url)) {
        qWarning() << "Link refused (only https links open):" << url.scheme() << url.host();
        return false;
    }
    return KvPlatform::urlLauncher().open(url);
}
