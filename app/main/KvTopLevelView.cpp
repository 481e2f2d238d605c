#include "main/KvTopLevelView.h"

#include "main/MainInit.h"
#include "widgets/KvWindowMetrics.h"

#include <QLayout>
#include <QMainWindow>
#include <QVBoxLayout>

QCoro::Task<> kvShowTopLevelView(KvHostContext context)
{
    if (!context.view)
        co_return;
    auto *view = new MainInit(context.view);
    QLayout *layout = context.view->layout();
    if (!layout)
        layout = new QVBoxLayout(context.view);
    layout->addWidget(view);
    if (context.window)
        KvWindowMetrics::setMainWindow(context.window);
    // The window is sized, titled and shown by the view's own set-up once
    // the screen has been measured.
    view->initState();
    co_return;
}
