/*
 * Builds a dialog that asks for a name, entirely in its constructor: title, text field and button
 * row are stacked in the card's layout from top to bottom. Typing flows through the field's change
 * callback into m_name, which name() hands out. Cancelling rejects the dialog, while confirming
 * only emits confirmed() and leaves it open, so whoever listens reads the name and decides when to
 * close.
 */
#include "screens/widgets/project/ProjectNameDialog.h"

#include "screens/widgets/common/AppButton.h"
#include "screens/widgets/common/AppInput.h"
#include "theme/AppColors.h"
#include "theme/KvFonts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>

namespace {
constexpr QRgb kGreyButton = AppColors::neutralButton;
}

ProjectNameDialog::ProjectNameDialog(Args args, QWidget *context) : KvModalDialog(context, 12), m_name(args.initialName)
{
    setObjectName(QStringLiteral("projectNameDialog"));
    QWidget *card = this->card();

    auto *title = new QLabel(card);
    title->setObjectName(QStringLiteral("kvDialogTitle"));
    // Plain text keeps a title with characters such as < or & from being read as markup.
    title->setTextFormat(Qt::PlainText);
    title->setText(args.title);
    title->setFont(KvFonts::font(KvFonts::fallbackFamily(), 24, QFont::Bold));
    QPalette pal = title->palette();
    pal.setColor(QPalette::WindowText, AppColors::color(AppColors::accent));
    title->setPalette(pal);
    cardLayout()->addWidget(title);

    AppInputOptions field;
    field.width = 300;
    field.bordered = true;
    field.label = args.label;
    field.placeholder = args.hint;
    field.maxlength = 50;
    // Clearing the field after typing stores an empty name; the initial one does not come back.
    field.onChanged = [this](const QString &text) { m_name = text; };
    m_input = new AppInput(field, card);
    m_input->setObjectName(QStringLiteral("projectNameInput"));
    cardLayout()->addWidget(m_input, 0, Qt::AlignHCenter);

    auto *row = new QHBoxLayout;
    row->setSpacing(12);
    row->addStretch(1);
    AppButtonOptions grey;
    grey.width = 100;
    grey.bgColor = AppColors::color(kGreyButton);
    grey.textColor = AppColors::color(AppColors::white);
    // The button callbacks hold this guarded pointer, which turns null once the dialog is
    // destroyed, so a late call does nothing.
    QPointer<ProjectNameDialog> self(this);
    auto *cancel = new AppButton(
        [self] {
            if (self)
                self->reject();
        },
        args.cancelText, grey, card);
    cancel->setObjectName(QStringLiteral("kvDialogButton_") + args.cancelText);
    row->addWidget(cancel);
    m_confirm = new AppButton(
        [self] {
            // Only confirming is held back while work runs; cancelling stays possible.
            if (self && !self->m_working)
                Q_EMIT self->confirmed();
        },
        args.confirmText, grey, card);
    m_confirm->setObjectName(QStringLiteral("kvDialogButton_") + args.confirmText);
    row->addWidget(m_confirm);
    cardLayout()->addLayout(row);
}
