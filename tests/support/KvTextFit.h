#pragma once

// Finds the texts a window shows cut: labels, buttons and tabs whose text,
// measured with their own font (wrapped where they wrap), needs more room
// than the part of their box that their parents leave visible.

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QCheckBox>
#include <QCoreApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOption>
#include <QTabBar>
#include <QTextDocument>
#include <QToolButton>
#include <QWidget>
#include <QtMath>

namespace kvfit {

// The part of `rect` (in `w`'s coordinates) that `w`'s ancestors up to
// `root` leave visible, in `w`'s coordinates.
// A scroll area's viewport is not a cut: scrolling shows what it hides.
inline QRect visiblePart(const QWidget *w, QRect rect, const QWidget *root)
{
    for (const QWidget *a = w->parentWidget(); a && rect.isValid(); a = a->parentWidget()) {
        if (qobject_cast<const QAbstractScrollArea *>(a->parentWidget()))
            break;
        rect &= QRect(w->mapFrom(a, QPoint(0, 0)), a->size());
        if (a == root || a->isWindow())
            break;
    }
    return rect;
}

inline QString nameOf(const QWidget *w)
{
    QString path;
    for (const QWidget *a = w; a; a = a->parentWidget()) {
        const QString part = a->objectName().isEmpty() ? QString::fromLatin1(a->metaObject()->className())
                                                       : QString::fromLatin1(a->metaObject()->className())
                + QLatin1Char('#') + a->objectName();
        path = path.isEmpty() ? part : part + QStringLiteral(" > ") + path;
        if (!a->objectName().isEmpty() && a != w)
            break; // the nearest named ancestor is enough to find it
    }
    return path;
}

inline QString report(const QWidget *w, const QString &text, QSize needed, QSize room)
{
    return QStringLiteral("%1: \"%2\" needs %3x%4, has %5x%6")
        .arg(nameOf(w), QString(text).replace(QLatin1Char('\n'), QStringLiteral("\\n")))
        .arg(needed.width())
        .arg(needed.height())
        .arg(room.width())
        .arg(room.height());
}

// Glyph advances are fractional and each widget rounds its own measure.
constexpr int kSlack = 2;

inline bool fits(QSize needed, QSize room)
{
    // Wholly out of sight (a strip scrolled by hand, a page not shown): not a cut.
    if (room.isEmpty())
        return true;
    return needed.width() <= room.width() + kSlack && needed.height() <= room.height() + kSlack;
}

inline QSize textSize(const QFont &font, const QString &text, int width, bool wrap, bool rich)
{
    if (rich) {
        QTextDocument doc;
        doc.setDefaultFont(font);
        doc.setDocumentMargin(0);
        doc.setHtml(text);
        if (wrap)
            doc.setTextWidth(width);
        return QSize(qCeil(doc.idealWidth()), qCeil(doc.size().height()));
    }
    const QFontMetrics fm(font);
    const int flags = Qt::TextExpandTabs | (wrap ? Qt::TextWordWrap : 0);
    return fm.boundingRect(QRect(0, 0, wrap ? width : 100000, 100000), flags, text).size();
}

inline void checkLabel(const QLabel *l, const QWidget *root, QStringList &out)
{
    if (l->text().trimmed().isEmpty() || !l->pixmap().isNull())
        return;
    const bool rich = l->textFormat() == Qt::RichText
        || (l->textFormat() == Qt::AutoText && Qt::mightBeRichText(l->text()));
    QRect box = l->contentsRect().adjusted(l->margin(), l->margin(), -l->margin(), -l->margin());
    if (l->indent() > 0)
        box.adjust(l->indent(), 0, 0, 0);
    const QSize needed = textSize(l->font(), l->text(), box.width(), l->wordWrap(), rich);
    const QRect room = visiblePart(l, box, root);
    if (!fits(needed, room.size()))
        out << report(l, l->text(), needed, room.size());
}

inline void checkButton(const QAbstractButton *b, const QWidget *root, QStringList &out)
{
    QString text = b->text();
    text.remove(QLatin1Char('&'));
    // Buttons that draw their text through a label of their own are
    // measured at that label.
    if (text.trimmed().isEmpty() || b->findChild<QLabel *>())
        return;
    QRect box = b->contentsRect();
    QStyleOptionButton opt;
    opt.initFrom(b);
    opt.text = text;
    if (qobject_cast<const QPushButton *>(b)) {
        box = b->style()->subElementRect(QStyle::SE_PushButtonContents, &opt, b);
    } else if (qobject_cast<const QCheckBox *>(b)) {
        box = b->style()->subElementRect(QStyle::SE_CheckBoxContents, &opt, b);
    } else if (qobject_cast<const QRadioButton *>(b)) {
        box = b->style()->subElementRect(QStyle::SE_RadioButtonContents, &opt, b);
    } else if (auto *t = qobject_cast<const QToolButton *>(b); t && t->toolButtonStyle() == Qt::ToolButtonIconOnly) {
        return;
    }
    // An icon beside the text takes its width; one above it does not.
    const auto *tool = qobject_cast<const QToolButton *>(b);
    const bool beside = !tool || tool->toolButtonStyle() == Qt::ToolButtonTextBesideIcon;
    if (beside && !b->icon().isNull() && !qobject_cast<const QCheckBox *>(b) && !qobject_cast<const QRadioButton *>(b))
        box.adjust(b->iconSize().width() + 4, 0, 0, 0);
    const QSize needed = textSize(b->font(), text, box.width(), false, false);
    const QRect room = visiblePart(b, box, root);
    if (!fits(needed, room.size()))
        out << report(b, text, needed, room.size());
}

inline void checkTabs(const QTabBar *bar, const QWidget *root, QStringList &out)
{
    const QFontMetrics fm(bar->font());
    const int padding = bar->style()->pixelMetric(QStyle::PM_TabBarTabHSpace, nullptr, bar);
    for (int i = 0; i < bar->count(); ++i) {
        if (!bar->isTabVisible(i))
            continue;
        QString text = bar->tabText(i);
        text.remove(QLatin1Char('&'));
        if (text.trimmed().isEmpty())
            continue;
        const QRect tab = bar->tabRect(i);
        const QSize needed(fm.horizontalAdvance(text) + padding, fm.height());
        const QRect room = visiblePart(bar, tab & bar->rect(), root);
        if (!fits(needed, room.size()))
            out << report(bar, text, needed, room.size()) + QStringLiteral(" (tab %1)").arg(i);
    }
}

// Every text under `root` (root included) that its box cuts.
inline QStringList cutTexts(QWidget *root)
{
    // A text set a moment ago has its new box only once the layouts ran.
    for (int i = 0; i < 3; ++i)
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QStringList out;
    QList<QWidget *> widgets = root->findChildren<QWidget *>();
    widgets.prepend(root);
    for (QWidget *w : widgets) {
        if (!w->isVisibleTo(root) && w != root)
            continue;
        if (auto *l = qobject_cast<QLabel *>(w))
            checkLabel(l, root, out);
        else if (auto *b = qobject_cast<QAbstractButton *>(w))
            checkButton(b, root, out);
        else if (auto *t = qobject_cast<QTabBar *>(w))
            checkTabs(t, root, out);
    }
    return out;
}

} // namespace kvfit
