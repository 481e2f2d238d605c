#include "utils/KvWritesInFlight.h"

#include <QPointer>
#include <QTimer>

#include <memory>

KvWritesInFlight::Hold::Hold()
{
    Q_EMIT instance().countChanged(++s_count);
}

KvWritesInFlight::Hold::~Hold()
{
    Q_EMIT instance().countChanged(--s_count);
}

KvWritesInFlight &KvWritesInFlight::instance()
{
    // Lives for the whole process: a save may end while the application
    // object is being torn down.
    static KvWritesInFlight *writes = new KvWritesInFlight();
    return *writes;
}

int KvWritesInFlight::count()
{
    return s_count;
}

void KvWritesInFlight::whenDrained(QObject *context, int limitMs, std::function<void()> then)
{
    if (!then)
        return;
    if (s_count == 0) {
        then();
        return;
    }
    // Whichever comes first, the end of the last write or the limit, runs it;
    // the other finds it gone.
    auto pending = std::make_shared<std::function<void()>>(std::move(then));
    auto once = [pending, context = QPointer<QObject>(context)] {
        std::function<void()> run = std::move(*pending);
        *pending = nullptr;
        if (run && context)
            run();
    };
    auto *guard = new QObject(context);
    connect(&instance(), &KvWritesInFlight::countChanged, guard, [guard, once](int count) {
        if (count != 0)
            return;
        guard->deleteLater();
        once();
    });
    QTimer::singleShot(limitMs, guard, [guard, once] {
        guard->deleteLater();
        once();
    });
}
