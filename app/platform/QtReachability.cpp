/*
 * Judges the network from local interfaces and name look-ups, without connecting to the host: a
 * name that resolves does not prove that its machine answers. resolves() sets Qt's look-up against
 * a timer, and whichever comes first settles the promise it awaits.
 */
#include "platform/QtReachability.h"

#include <QCoro/QCoroFuture>
#include <QHostInfo>
#include <QNetworkInterface>
#include <QPromise>
#include <QTimer>

#include <memory>

namespace {

IReachability::Kind kindOf(QNetworkInterface::InterfaceType type)
{
    using T = QNetworkInterface;
    using K = IReachability::Kind;
    switch (type) {
    case T::Wifi:
        return K::Wifi;
    case T::Ethernet:
        return K::Ethernet;
    case T::Phonet:
    case T::Ieee80216:
    case T::Ieee802154:
    case T::SixLoWPAN:
    case T::Ppp:
        return K::Mobile;
    case T::Virtual:
        return K::Vpn;
    default:
        return K::Other;
    }
}

} // namespace

QList<IReachability::Kind> QtReachability::activeInterfaces()
{
    QList<Kind> kinds;
    const auto all = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface &iface : all) {
        const auto flags = iface.flags();
        if (!flags.testFlag(QNetworkInterface::IsUp) || !flags.testFlag(QNetworkInterface::IsRunning)
            || flags.testFlag(QNetworkInterface::IsLoopBack))
            continue;
        const Kind kind = kindOf(iface.type());
        // Each kind is listed once, in the order first met: two Ethernet cards and a Wi-Fi card
        // give two entries.
        if (!kinds.contains(kind))
            kinds << kind;
    }
    if (kinds.isEmpty())
        kinds << Kind::None;
    return kinds;
}

QCoro::Task<bool> QtReachability::resolves(QString host)
{
    if (host.trimmed().isEmpty())
        co_return false;

    // The promise is finished exactly once: by the answer or by the time-out.
    auto promise = std::make_shared<QPromise<bool>>();
    auto future = promise->future();
    promise->start();
    auto finish = [promise](bool ok) {
        if (promise->future().isFinished())
            return;
        promise->addResult(ok);
        promise->finish();
    };

    // Lives in the coroutine's frame and is the context of both callbacks. When the coroutine ends
    // it is destroyed, and a timer still pending after an early answer goes with it.
    QObject context;
    const int id = QHostInfo::lookupHost(host, &context, [finish](const QHostInfo &info) {
        // A look-up without an error but with no address still counts as unresolved.
        finish(info.error() == QHostInfo::NoError && !info.addresses().isEmpty());
    });
    QTimer::singleShot(lookupTimeoutMs, &context, [finish, id] {
        QHostInfo::abortHostLookup(id);
        finish(false);
    });
    co_return co_await future;
}
