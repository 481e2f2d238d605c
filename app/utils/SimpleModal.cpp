/*
 * Builds a closable warning card on top of KvModalDialog: a heading row with title and close
 * button, then the caller's widget, all laid out once in the constructor.
 */
#include "utils/SimpleModal.h"

#include "screens/widgets/common/AppTypographyWidget.h"
#include "theme/AppColors.h"
#include "theme/KvAssets.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

SimpleModal::SimpleModal(QWidget *body, QWidget *context) : KvModalDialog(context, 12), m_body(body)
{
    cardLayout()->setContentsMargins(18, 18, 18, 18);
    cardLayout()->setSpacing(18);

    auto *heading = new QHBoxLayout;
    AppTypographyOptions title;
    title.fontSize = 20;
    title.weight = QFont::DemiBold;
    title.color = AppColors::color(AppColors::text);
    title.textAlign = Qt::AlignVCenter | Qt::AlignLeft;
    heading->addWidget(new AppTypographyWidget(QStringLiteral("Attenzione"), title, card()), 5);

    auto *close = new QToolButton(card());
    close->setObjectName(QStringLiteral("simpleModalClose"));
    close->setFixedSize(32, 32);
    close->setIconSize(QSize(24, 24));
    close->setIcon(QIcon(KvAssets::tinted(style()->standardIcon(QStyle::SP_TitleBarCloseButton), 24, Qt::white)));
    close->setCursor(Qt::PointingHandCursor);
    // The selector matches the object name set above, so the rule is tied to this button; a radius
    // of 16 on a 32 pixel square makes it round.
    close->setStyleSheet(
        QStringLiteral("#simpleModalClose { background: %1; border: none; border-radius: 16px; padding: 0; }")
            .arg(AppColors::css(AppColors::color(AppColors::accent))));
    connect(close, &QToolButton::clicked, this, &QDialog::reject);
    m_close = close;
    heading->addWidget(close, 1, Qt::AlignRight);
    cardLayout()->addLayout(heading);

    // A null body leaves the heading alone. Otherwise the card becomes the parent and deletes the
    // widget with itself, so the caller gives up ownership.
    if (m_body) {
        m_body->setParent(card());
        cardLayout()->addWidget(m_body);
    }
}
