#include "screens/widgets/common/AppTypographyWidget.h"

#include "theme/KvFonts.h"

#include <QEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QStyle>

AppTypographyWidget::AppTypographyWidget(const QString &text, AppTypographyOptions options, QWidget *parent)
    : QWidget(parent), m_text(text), m_options(std::move(options))
{
    // The label is placed by hand rather than by a layout: an aligned layout
    // item is measured at the full width but given only its preferred width,
    // so a wrapped text got more lines than room.
    m_label = new QLabel(this);
    m_label->setTextFormat(Qt::PlainText);
    m_label->setWordWrap(true);
    m_label->setText(m_text);
    applyStyle();
}

QFont AppTypographyWidget::textFont() const
{
    return m_label->font();
}

void AppTypographyWidget::applyStyle()
{
    const double size = m_options.fontSize > 0 ? m_options.fontSize : kMinAutoSize;
    if (m_options.fontFamilyGoogle) {
        // A provider font replaces the base style, decoration included.
        m_font = KvFonts::font(KvFonts::familyForTypography(*m_options.fontFamilyGoogle), size, m_options.weight);
    } else {
        m_font = KvFonts::font(KvFonts::fallbackFamily(), size, m_options.weight);
        m_font.setStrikeOut(m_options.lineThrough);
    }
    m_label->setFont(m_font);
    // The label's own style sheet, not its palette: once any ancestor has a
    // style sheet, Qt repolishes the label and drops a palette colour, while a
    // widget's own sheet wins over every inherited rule.
    m_label->setStyleSheet(QStringLiteral("color: %1;").arg(AppColors::css(m_options.color)));

    // Lines inside the block follow selfAlign; the block itself is placed by
    // the layout (textAlign).
    m_label->setAlignment((m_options.selfAlign & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter);

    if (m_options.fontSize > 0 && m_options.maxLine > 0) {
        const QFontMetrics fm(m_font);
        m_label->setMaximumHeight(fm.lineSpacing() * m_options.maxLine + 1);
    }
}

QMargins AppTypographyWidget::padding() const
{
    return {qRound(m_options.paddingLeft), qRound(m_options.paddingTop), qRound(m_options.paddingRight),
            qRound(m_options.paddingBottom)};
}

QSize AppTypographyWidget::blockSize(int width) const
{
    const QMargins inner = m_label->contentsMargins();
    const int extra = inner.left() + inner.right() + 2 * m_label->margin();
    // One pixel of slack: glyph advances are fractional and the label rounds
    // its own measure.
    const int natural = QFontMetrics(m_label->font()).size(Qt::TextExpandTabs, m_label->text()).width() + extra + 1;
    const int w = qMax(0, qMin(width, natural));
    const int h = qMin(m_label->heightForWidth(w), m_label->maximumHeight());
    return {w, qMax(0, h)};
}

bool AppTypographyWidget::hasHeightForWidth() const
{
    // The auto-sizing form takes the box it is given.
    return m_options.fontSize > 0;
}

int AppTypographyWidget::heightForWidth(int width) const
{
    const QMargins p = padding();
    return blockSize(width - p.left() - p.right()).height() + p.top() + p.bottom();
}

QSize AppTypographyWidget::sizeHint() const
{
    const QMargins p = padding();
    // A long text prefers the label's own wrapping width, not one endless line.
    const int w = blockSize(m_label->sizeHint().width()).width();
    return {w + p.left() + p.right(), heightForWidth(w + p.left() + p.right())};
}

QSize AppTypographyWidget::minimumSizeHint() const
{
    const QMargins p = padding();
    return m_label->minimumSizeHint().grownBy(p);
}

void AppTypographyWidget::placeLabel()
{
    const QRect area = rect().marginsRemoved(padding());
    const QSize block = blockSize(area.width()).boundedTo(area.size());
    m_label->setGeometry(QStyle::alignedRect(layoutDirection(), m_options.textAlign, block, area));
}

bool AppTypographyWidget::event(QEvent *event)
{
    const bool done = QWidget::event(event);
    // The label asks its parent again when its text or font changes.
    if (event->type() == QEvent::LayoutRequest || event->type() == QEvent::Show) {
        if (event->type() == QEvent::LayoutRequest)
            updateGeometry();
        placeLabel();
    }
    return done;
}

void AppTypographyWidget::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (m_options.fontSize == 0)
        fitAutoSize();
    placeLabel();
}

void AppTypographyWidget::fitAutoSize()
{
    const QRect area = contentsRect();
    if (area.width() <= 0 || area.height() <= 0)
        return;
    // Largest size, in steps of 1, whose wrapped text fits the box.
    int size = qMax(int(kMinAutoSize), area.height());
    for (; size > kMinAutoSize; --size) {
        QFont f = m_font;
        f.setPixelSize(size);
        const QRect needed =
            QFontMetrics(f).boundingRect(QRect(0, 0, area.width(), 100000), Qt::TextWordWrap, m_label->text());
        if (needed.height() <= area.height() && needed.width() <= area.width())
            break;
    }
    QFont f = m_font;
    f.setPixelSize(size);
    m_label->setFont(f);
}
