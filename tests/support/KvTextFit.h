#pragma once

// Finds the texts a window shows cut: labels, buttons, tabs and drop-downs
// whose text, measured with their own font (wrapped where they wrap), needs
// more room than the part of their box that their parents leave visible.

#include "main/MainInit.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPalette>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOption>
#include <QTabBar>
#include <QTextDocument>
#include <QTextEdit>
#include <QToolButton>
#include <QWidget>
#include <QtMath>

#include <vector>

namespace kvfit {

// The window the application opens on each screen customers use (it takes
// 93 % of the screen): 1190x670 on 1280x720, and on 1440x900 and 1920x1080.
inline std::vector<QSize> windowSizes()
{
    std::vector<QSize> out;
    for (const QSize screen : {QSize(1280, 720), QSize(1440, 900), QSize(1920, 1080)})
        out.push_back(
            QSize(qRound(screen.width() * MainInit::kScreenShare), qRound(screen.height() * MainInit::kScreenShare)));
    return out;
}

// The application's own look while it lives (its font, palette and
// locale, as the application sets them at its start), so that texts are
// measured in the font customers see and not in the platform's default.
class AppLook {
public:
    AppLook() { MainInit::applyTheme(); }
    ~AppLook()
    {
        QApplication::setFont(m_font);
        QApplication::setPalette(m_palette);
        QLocale::setDefault(m_locale);
    }
    AppLook(const AppLook &) = delete;
    AppLook &operator=(const AppLook &) = delete;

private:
    const QFont m_font = QApplication::font();
    const QPalette m_palette = QApplication::palette();
    const QLocale m_locale;
};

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

// A drop-down draws its current text in its edit field: a line taller than
// that field loses its descenders, a longer one its end.
inline void checkCombo(const QComboBox *c, const QWidget *root, QStringList &out)
{
    const QString text = c->currentIndex() >= 0 ? c->currentText() : c->placeholderText();
    if (text.trimmed().isEmpty())
        return;
    QStyleOptionComboBox opt;
    opt.initFrom(c);
    opt.editable = c->isEditable();
    opt.frame = c->hasFrame();
    opt.currentText = text;
    const QRect box = c->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, c);
    const QFontMetrics fm(c->font());
    const QSize needed(fm.horizontalAdvance(text), fm.height());
    const QRect room = visiblePart(c, box, root);
    // Its field insets the line again, so no pixel of slack in height.
    if (!fits(needed, room.size()) || needed.height() > room.height())
        out << report(c, text, needed, room.size());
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
        else if (auto *c = qobject_cast<QComboBox *>(w))
            checkCombo(c, root, out);
    }
    return out;
}

// A one-line field whose line is not in the middle of its height: the text
// looks pushed against one edge of its box.
inline void checkLineEdit(QLineEdit *e, QStringList &out)
{
    // The field places its line when it paints.
    e->grab();
    const QRect line = e->inputMethodQuery(Qt::ImCursorRectangle).toRect();
    const int off = line.center().y() - e->rect().center().y();
    if (qAbs(off) > kSlack)
        out << QStringLiteral("%1: its line sits %2 px %3 the middle of its %4 px")
                   .arg(nameOf(e))
                   .arg(qAbs(off))
                   .arg(off < 0 ? QStringLiteral("above") : QStringLiteral("below"))
                   .arg(e->height());
}

// A text inside a scrolling view: a scroll bar shown with nothing to scroll
// frames a text that fits with arrows; a text longer than its view with no
// bar to show it is cut for whoever does not think of the wheel.
inline void checkTextView(QAbstractScrollArea *area, QStringList &out)
{
    const auto *scroll = qobject_cast<QScrollArea *>(area);
    const bool text = qobject_cast<QTextEdit *>(area) || qobject_cast<QPlainTextEdit *>(area)
        || (scroll && qobject_cast<QLabel *>(scroll->widget()));
    if (!text || area->viewport()->size().isEmpty())
        return;
    for (const QScrollBar *bar : {area->verticalScrollBar(), area->horizontalScrollBar()}) {
        const QString which =
            bar->orientation() == Qt::Vertical ? QStringLiteral("vertical") : QStringLiteral("horizontal");
        const bool shown = bar->isVisibleTo(area);
        if (shown && bar->maximum() <= bar->minimum())
            out << QStringLiteral("%1: a %2 scroll bar around a text that fits").arg(nameOf(area), which);
        else if (!shown && bar->maximum() > bar->minimum() + kSlack)
            out << QStringLiteral("%1: the text runs %2 px past its view, with no %3 scroll bar")
                       .arg(nameOf(area))
                       .arg(bar->maximum() - bar->minimum())
                       .arg(which);
    }
}

// Every field and text view under `root` whose text is misplaced: a line
// off the middle of its field, a scroll bar around a text that fits, a text
// past its view with no bar.
inline QStringList misplacedTexts(QWidget *root)
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QStringList out;
    for (QWidget *w : root->findChildren<QWidget *>()) {
        if (!w->isVisibleTo(root) || w->window() != root->window())
            continue;
        if (auto *e = qobject_cast<QLineEdit *>(w))
            checkLineEdit(e, out);
        else if (auto *a = qobject_cast<QAbstractScrollArea *>(w))
            checkTextView(a, out);
    }
    return out;
}

} // namespace kvfit
