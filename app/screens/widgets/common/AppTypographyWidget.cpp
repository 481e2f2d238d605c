#include "screens/widgets/common/AppTypographyWidget.h"

#include "theme/KvFonts.h"

#include <QFontMetrics>
#include <QLabel>
#include <QVBoxLayout>

AppTypographyWidget::AppTypographyWidget(const QString &text, AppTypographyOptions options, QWidget *parent)
    : QWidget(parent), m_text(text), m_options(std::move(options))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(qRound(m_options.paddingLeft), qRound(m_options.paddingTop), qRound(m_options.paddingRight),
                               qRound(m_options.paddingBottom));
    layout->setSpacing(0);
    m_label = new QLabel(this);
    m_label->setTextFormat(Qt::PlainText);
    m_label->setWordWrap(true);
    m_label->setText(m_text);
    layout->addWidget(m_label, 0, m_options.textAlign);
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

void AppTypographyWidget::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (m_options.fontSize == 0)
        fitAutoSize();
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
        const QRect needed = QFontMetrics(f).boundingRect(QRect(0, 0, area.width(), 100000), Qt::TextWordWrap, m_text);
        if (needed.height() <= area.height() && needed.width() <= area.width())
            break;
    }
    QFont f = m_font;
    f.setPixelSize(size);
    m_label->setFont(f);
}
