#include "utils/KvHandOver.h"

#include <QCoreApplication>
#include <QThread>

namespace kvhandover {

namespace {

class Mailbox : public QObject {
public:
    bool event(QEvent *e) override
    {
        if (e->type() != detail::Landing::kind())
            return QObject::event(e);
        static_cast<detail::Landing *>(e)->land();
        return true;
    }
};

} // namespace

QObject *uiMailbox()
{
    // Never deleted: a worker that ends after the application's last turn
    // posts to it without harm, its event never delivered.
    static QObject *const mailbox = [] {
        Q_ASSERT(!QCoreApplication::instance() || QThread::currentThread() == QCoreApplication::instance()->thread());
        return new Mailbox();
    }();
    return mailbox;
}

namespace detail {

Landing::Landing() : QEvent(kind())
{ }

QEvent::Type Landing::kind()
{
    static const auto type = QEvent::Type(QEvent::registerEventType());
    return type;
}

} // namespace detail

} // namespace kvhandover
