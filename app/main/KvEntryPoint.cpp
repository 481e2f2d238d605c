#include "main/KvHostInterface.h"

#include <QLabel>
#include <QMainWindow>

// Placeholder until the start-up sequence lands: shows a plain view.
extern "C" Q_DECL_EXPORT int kv_app_main(KvHostContext *context)
{
    if (!context || !context->window)
        return 1;
    auto *label = new QLabel(QStringLiteral("Kelvora Studio"), context->window);
    label->setAlignment(Qt::AlignCenter);
    context->window->setCentralWidget(label);
    context->window->show();
    return 0;
}
