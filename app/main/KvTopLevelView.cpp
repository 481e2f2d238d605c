#include "main/KvTopLevelView.h"

#include "platform/KvPlatform.h"

#include <QLabel>
#include <QLayout>
#include <QMainWindow>
#include <QVBoxLayout>

QCoro::Task<> kvShowTopLevelView(KvHostContext context)
{
    if (!context.view)
        co_return;
    // Nothing to show yet: the screens come with the app shell.
    auto *label = new QLabel(QStringLiteral("Kelvora Studio\nNessun contenuto da mostrare."), context.view);
    label->setAlignment(Qt::AlignCenter);
    label->setObjectName(QStringLiteral("kvTopLevelView"));
    QLayout *layout = context.view->layout();
    if (!layout)
        layout = new QVBoxLayout(context.view);
    layout->addWidget(label);

    if (KvPlatform::windowManager().window()) {
        co_await KvPlatform::windowManager().show();
        co_await KvPlatform::windowManager().focus();
    } else if (context.window) {
        context.window->show();
    }
}
