/*
 * Shared pieces of the content panels: the tappable list row, and helpers that empty a layout,
 * make a scroll area and postpone an action. A row runs its callback directly inside the mouse
 * event, so a callback that rebuilds the list must go through later(), or it would delete the row
 * still handling the event.
 */
#include "composer/panels/PanelCommon.h"

#include "composer/panels/PanelImages.h"
#include "theme/KvGlyphs.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>

PanelListRow::PanelListRow(Options options, std::function<void()> onTap, int width, QWidget *parent)
    : QWidget(parent), m_options(std::move(options)), m_onTap(std::move(onTap))
{
    setFixedSize(width, m_options.height);
    setCursor(Qt::PointingHandCursor);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(m_options.leftMargin, 0, 4, 0);
    auto *text = new QLabel(m_options.text, this);
    QFont f = text->font();
    f.setPixelSize(m_options.fontSize);
    text->setFont(f);
    text->setStyleSheet(QStringLiteral("color: black;"));
    row->addWidget(text, 1);
    if (!m_options.arrow.isEmpty()) {
        auto *arrow = new QLabel(this);
        arrow->setPixmap(KvGlyphs::panelIcon(m_options.arrow).pixmap(18, 18));
        row->addWidget(arrow);
    }
}

void PanelListRow::mouseReleaseEvent(QMouseEvent *event)
{
    // Counts as a tap only when the left button is released inside the row, so sliding off before
    // letting go cancels it.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_onTap)
        m_onTap();
}

void PanelListRow::paintEvent(QPaintEvent *)
{
    if (!m_options.rule.isValid())
        return;
    QPainter p(this);
    p.setPen(m_options.rule);
    p.drawLine(0, height() - 1, width(), height() - 1);
}

namespace panelcommon {

void clear(QLayout *layout)
{
    // Taking an item moves the next one to index 0, until takeAt() returns null. A layout item
    // does not own its widget, so both are deleted.
    while (QLayoutItem *item = layout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
}

QScrollArea *scrollArea(QWidget *parent, bool alwaysShowBar)
{
    auto *scroll = new QScrollArea(parent);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setVerticalScrollBarPolicy(alwaysShowBar ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAsNeeded);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    return scroll;
}

void later(QObject *context, std::function<void()> action)
{
    // Should `context` be destroyed first, the queued call is dropped.
    QMetaObject::invokeMethod(context, std::move(action), Qt::QueuedConnection);
}

} // namespace panelcommon
