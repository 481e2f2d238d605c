/*
 * Builds the app's message dialogs from a few shared label and button helpers, and derives screen
 * and header sizes as fractions of measured ones. Both dialog builders fill the card of a
 * KvModalDialog from top to bottom, open it without blocking and return it, so results arrive
 * later through the buttons' lambdas or the dialog's finished signal. The failure dialog is the
 * message dialog with default options, hence a single "OK". Screen measuring is a coroutine that
 * switches the real window to full screen and back while it runs.
 */
#include "utils/StaticClass.h"

#include "platform/KvPlatform.h"
#include "screens/widgets/common/AppButton.h"
#include "screens/widgets/common/AppTypographyWidget.h"
#include "theme/AppColors.h"
#include "theme/KvFonts.h"
#include "utils/KvAsync.h"
#include "widgets/KvModalDialog.h"
#include "widgets/KvRichTextView.h"
#include "widgets/KvWindowMetrics.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

QLabel *titleLabel(const QString &title, QWidget *parent)
{
    auto *label = new QLabel(parent);
    // Plain text is set before the text itself, since a QLabel would otherwise guess the format
    // and could render markup found in a title.
    label->setTextFormat(Qt::PlainText);
    label->setText(title);
    label->setWordWrap(true);
    label->setFont(KvFonts::font(KvFonts::fallbackFamily(), 24, QFont::Bold));
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, AppColors::color(AppColors::accent));
    label->setPalette(pal);
    label->setObjectName(QStringLiteral("kvDialogTitle"));
    return label;
}

QLabel *plainBody(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setWordWrap(true);
    label->setFont(KvFonts::font(KvFonts::fallbackFamily(), 14, QFont::Normal));
    label->setObjectName(QStringLiteral("kvDialogBody"));
    return label;
}

AppButton *dialogButton(const QString &label, QRgb bg, std::function<void()> onPressed, QWidget *parent)
{
    AppButtonOptions o;
    o.width = 100;
    o.bgColor = AppColors::color(bg);
    o.textColor = AppColors::color(AppColors::white);
    auto *b = new AppButton(std::move(onPressed), label, o, parent);
    b->setObjectName(QStringLiteral("kvDialogButton_") + label);
    return b;
}

// Runs the call-back after the dialog has closed; the dialog deletes itself
// later, so the call-back is copied first.
void closeThenCall(QDialog *dialog, int result, const std::function<void()> &callBack)
{
    const auto cb = callBack;
    // done() hides the dialog and emits finished first, so whoever listens to that signal runs
    // before the call-back does.
    dialog->done(result);
    if (cb)
        cb();
}

} // namespace

// The options give three layouts: no call-back shows a neutral "OK"; a call-back shows "NO" and
// "SI"; a call-back with onlyOk shows one accent "OK" that runs it. Of these buttons only "SI"
// ends with Accepted. "OK" ends with Rejected even when it runs the call-back, so the dialog's
// result does not tell whether it ran.
QDialog *StaticClass::kvMessageDialog(QWidget *context, const QString &title, const QString &text,
                                      KvMessageDialogOptions options)
{
    auto *dialog = new KvModalDialog(context, 12);
    dialog->setObjectName(QStringLiteral("kvMessageDialog"));
    QWidget *card = dialog->card();
    dialog->cardLayout()->addWidget(titleLabel(title, card));

    if (options.isHTML) {
        auto *view = new KvRichTextView(text, card);
        view->setObjectName(QStringLiteral("kvDialogBody"));
        view->fitToWidth(qRound(KvWindowMetrics::windowSize(context).width() * 0.7));
        dialog->cardLayout()->addWidget(view, 0, Qt::AlignHCenter);
    } else {
        dialog->cardLayout()->addWidget(plainBody(text, card));
    }

    const bool hasCallBack = bool(options.callBack);
    const bool twoButtons = hasCallBack && !options.onlyOk;
    auto *row = new QHBoxLayout;
    row->setSpacing(12);
    row->addStretch(1);
    QPointer<QDialog> guard(dialog);
    // open() returns at once and the options die with this function, so the lambdas hold their own
    // copies. The guard turns null once the dialog is destroyed, which makes a late click do
    // nothing.
    const auto cb = options.callBack;
    const bool onlyOk = options.onlyOk;
    row->addWidget(dialogButton(
        twoButtons ? QStringLiteral("NO") : QStringLiteral("OK"),
        hasCallBack ? AppColors::accent : AppColors::neutralButton,
        [guard, cb, onlyOk] {
            if (!guard)
                return;
            closeThenCall(guard, QDialog::Rejected, onlyOk ? cb : std::function<void()>{});
        },
        card));
    if (twoButtons) {
        row->addWidget(dialogButton(
            QStringLiteral("SI"), AppColors::accent,
            [guard, cb] {
                if (guard)
                    closeThenCall(guard, QDialog::Accepted, cb);
            },
            card));
    }
    dialog->cardLayout()->addLayout(row);
    dialog->open();
    return dialog;
}

QString StaticClass::kvFailureText(const QString &text)
{
    return text.isEmpty() ? QStringLiteral("Server Error") : text;
}

QDialog *StaticClass::kvFailureDialog(QWidget *context, const QString &title, const QString &text)
{
    return kvMessageDialog(context, title, kvFailureText(text));
}

QDialog *StaticClass::kvMessageDialogWithScroll(QWidget *context, const QString &title, const QString &text)
{
    auto *dialog = new KvModalDialog(context, 12);
    dialog->setObjectName(QStringLiteral("kvMessageDialogWithScroll"));
    QWidget *card = dialog->card();
    dialog->cardLayout()->addWidget(titleLabel(title, card));

    auto *scroll = new QScrollArea(card);
    scroll->setFrameShape(QFrame::NoFrame);
    // The label follows the viewport's width, so long lines wrap and the text grows downwards into
    // the scroll range.
    scroll->setWidgetResizable(true);
    auto *body = plainBody(text, scroll);
    body->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    scroll->setWidget(body);
    const QSize window = KvWindowMetrics::windowSize(context);
    scroll->setMaximumWidth(800);
    scroll->setMaximumHeight(qRound(window.height() * 0.7));
    // A window 1000 wide gives a minimum of 800, equal to the maximum; one 700 wide gives 580. The
    // minimum cannot pass the maximum set above.
    scroll->setMinimumWidth(qMin(800, window.width() - 120));
    dialog->cardLayout()->addWidget(scroll);

    QPointer<QDialog> guard(dialog);
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(dialogButton(
        QStringLiteral("OK"), AppColors::neutralButton,
        [guard] {
            if (guard)
                guard->done(QDialog::Accepted);
        },
        card));
    dialog->cardLayout()->addLayout(row);
    dialog->open();
    return dialog;
}

// Takes at least a second and leaves the window out of full screen, whatever state it was in
// before.
QCoro::Task<KvScreen> StaticClass::getKvScreen()
{
    IWindowManager &wm = KvPlatform::windowManager();
    co_await wm.setFullScreen(true);
    QSizeF full = co_await wm.size();
    co_await KvDelay::wait(1000);
    co_await wm.setFullScreen(false);

    // Without a window manager the window never becomes full screen; the
    // screen's available size is then the best measure there is.
    const QSizeF available = KvPlatform::screenInfo().primaryAvailableSize();
    // A measured size below the available one in either direction means full screen did not take
    // effect. With 1920 by 1040 available, a reading of 1280 by 720 is replaced and yields 1785.6
    // by 967.2, while 1920 by 1080 is kept. If the available size is unusable too, the reading
    // stays as it is.
    const bool noFullScreen = !full.isValid() || full.isEmpty()
        || (available.isValid() && !available.isEmpty()
            && (full.width() < available.width() || full.height() < available.height()));
    if (noFullScreen && available.isValid() && !available.isEmpty())
        full = available;
    co_return KvScreen{full.width() * 0.93, full.height() * 0.93};
}

double StaticClass::getHeightHeaderKV(QWidget *context)
{
    // The top-level window counts, not the widget passed in: a window 800 high gives 80. Without a
    // widget the window metrics supply the height.
    if (context && context->window())
        return context->window()->height() * 0.1;
    return KvWindowMetrics::windowSize(context).height() * 0.1;
}
