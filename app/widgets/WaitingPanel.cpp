/*
 * Builds a fixed-size bordered box with a centred message, placed at the top of the panel below a
 * given margin. The constructor does all the work, and Qt's parent ownership frees the parts with
 * the panel.
 */
#include "widgets/WaitingPanel.h"

#include "screens/widgets/common/AppTypographyWidget.h"
#include "theme/AppColors.h"

#include <QVBoxLayout>

WaitingPanel::WaitingPanel(double marginTop, double width, double height, const QString &text, double fontSize,
                           const QColor &textColor, QWidget *parent)
    : QWidget(parent)
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, qRound(marginTop), 0, 0);
    outer->setSpacing(0);

    m_box = new QWidget(this);
    m_box->setObjectName(QStringLiteral("waitingBox"));
    m_box->setAttribute(Qt::WA_StyledBackground);
    m_box->setFixedSize(qRound(width), qRound(height));
    // The rule is tied to the box's object name, so the message inside does not inherit the
    // border.
    m_box->setStyleSheet(QStringLiteral("#waitingBox { background: %1; border: 1px solid %2; }")
                             .arg(AppColors::css(AppColors::color(AppColors::waitingFill)),
                                  AppColors::css(AppColors::color(AppColors::waitingOutline))));
    auto *inner = new QVBoxLayout(m_box);
    inner->setContentsMargins(0, 0, 0, 0);

    AppTypographyOptions o;
    o.fontSize = fontSize;
    o.color = textColor;
    o.weight = QFont::Normal;
    o.selfAlign = Qt::AlignHCenter;
    m_message = new AppTypographyWidget(text, o, m_box);
    inner->addWidget(m_message, 0, Qt::AlignCenter);

    outer->addWidget(m_box, 0, Qt::AlignHCenter | Qt::AlignTop);
    // The stretch takes the spare height, which keeps the box up at its margin when the panel
    // grows.
    outer->addStretch(1);
}
