/*
 * Builds the low-quality notice from top to bottom in a modal dialog's card: heading, warning
 * sign, picture and button. open shows the dialog and returns it, and illustration finds the
 * picture again from that pointer.
 */
#include "screens/widgets/common/KvLowQualityDialog.h"

#include "config/KvSettings.h"
#include "generik_widget/ImagePlaceHolder.h"
#include "screens/widgets/common/AppButton.h"
#include "theme/AppColors.h"
#include "theme/KvGlyphs.h"
#include "widgets/KvModalDialog.h"

#include <QLabel>
#include <QVBoxLayout>

KvModalDialog *KvLowQualityDialog::open(QWidget *context)
{
    auto *dialog = new KvModalDialog(context, 12);
    dialog->setObjectName(QStringLiteral("kvLowQualityDialog"));
    QWidget *card = dialog->card();

    auto *heading = new QLabel(title, card);
    QFont font = heading->font();
    font.setPixelSize(24);
    font.setWeight(QFont::DemiBold);
    heading->setFont(font);
    heading->setAlignment(Qt::AlignCenter);
    heading->setStyleSheet(QStringLiteral("color: %1;").arg(AppColors::css(AppColors::color(AppColors::accent))));
    dialog->cardLayout()->addWidget(heading);

    auto *sign = new QLabel(card);
    sign->setObjectName(QStringLiteral("lowQualitySign"));
    sign->setPixmap(KvGlyphs::pixmap(KvGlyphs::Glyph::PhotoWarning, 24, QColor(Qt::red), 1.0));
    dialog->cardLayout()->addWidget(sign, 0, Qt::AlignHCenter);

    // picturePath begins with a slash, so the host is joined to it without adding one.
    auto *picture = new ImagePlaceHolder(KvSettings::current().imageHost + picturePath, 0, 0, card);
    picture->setCovering(true);
    picture->setFixedSize(400, 350);
    dialog->cardLayout()->addWidget(picture, 0, Qt::AlignHCenter);

    AppButtonOptions ok;
    ok.fontSize = 12;
    ok.width = 60;
    ok.height = 32;
    ok.borderRadius = 16;
    ok.bgColor = AppColors::color(AppColors::accent);
    ok.textColor = Qt::white;
    // The button captures the raw dialog pointer, which holds because the button sits in the
    // dialog's own card and goes away with it.
    auto *button = new AppButton([dialog] { dialog->done(QDialog::Accepted); }, QStringLiteral("Ok"), ok, card);
    dialog->cardLayout()->addWidget(button, 0, Qt::AlignRight);
    dialog->open();
    return dialog;
}

ImagePlaceHolder *KvLowQualityDialog::illustration(const KvModalDialog *dialog)
{
    // Searches by type through the nested children, so the dialog should hold a single
    // ImagePlaceHolder; a second would make the result ambiguous. A null dialog gives null.
    return dialog ? dialog->findChild<ImagePlaceHolder *>() : nullptr;
}
