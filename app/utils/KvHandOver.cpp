#include "utils/KvHandOver.h"

#include <QCoreApplication>
#include <QThread>

namespace kvhandover {

QObject *uiMailbox()
{
    // Never deleted: a worker that ends after the application's last turn
    // posts to it without harm, its call never run.
    static QObject *const mailbox = [] {
        Q_ASSERT(!QCoreApplication::instance() || QThread::currentThread() == QCoreApplication::instance()->thread());
        return new QObject();
    }();
    return mailbox;
}

} // namespace kvhandover
