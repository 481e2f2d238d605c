#pragma once

#include <QObject>

#include <functional>

// Writes of the customer's work that must reach the disk before the process
// ends: a save from the press of "Salva" until its store file is written, a
// change of the cart until it is stored, a line's copy of the previews and
// its archive until the line is handed to the cart. Each one holds a Hold for
// as long as it runs; closing the window waits until none is left.
class KvWritesInFlight : public QObject {
    Q_OBJECT
public:
    class Hold {
    public:
        Hold();
        ~Hold();
        Hold(const Hold &) = delete;
        Hold &operator=(const Hold &) = delete;
    };

    static KvWritesInFlight &instance();
    static int count();
    // Runs `then` once no write is in flight, at once when none is; after
    // `limitMs` it runs anyway, so a write that never ends cannot keep the
    // process alive. `then` runs once, and not at all when `context` is
    // gone by then.
    static void whenDrained(QObject *context, int limitMs, std::function<void()> then);

Q_SIGNALS:
    // A write began or ended; 0 when the last one ended.
    void countChanged(int count);

private:
    KvWritesInFlight() = default;
    static inline int s_count = 0;
};
