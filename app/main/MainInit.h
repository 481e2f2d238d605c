#pragma once

#include "utils/StaticClass.h"
#include "widgets/Navigator.h"

#include <QCoro/QCoroTask>
#include <QElapsedTimer>
#include <QHash>
#include <QWidget>

// The application's top-level view: it hosts the navigator with the named
// routes, sizes, titles and shows the one window, keeps it maximized, and
// runs the start sequence once per launch.
class MainInit : public QWidget {
    Q_OBJECT
public:
    static constexpr double kScreenShare = 0.93;

    explicit MainInit(QWidget *parent = nullptr);
    // With another route table (tests of the start sequence use a quiet
    // "/home" so that only the sequence talks to the lab).
    explicit MainInit(QHash<QString, Navigator::RouteBuilder> routes, QWidget *parent = nullptr);

    // Registers for the window's events and starts the start sequence
    // without waiting for it. Called once, when the view is first shown.
    void initState();
    // The start sequence has ended (see startSequenceFinished), however it
    // ended: whoever looks after the sequence may have begun, and missed
    // the signal.
    bool startSequenceEnded() const { return m_startSequenceEnded; }
    // Listens to the window manager's events for the rest of the run.
    void watchWindow();
    // The start sequence (awaitable for tests; initState does not wait).
    QCoro::Task<> initMain();
    // The window left the maximized state: maximize it again.
    void onWindowUnmaximize();

    Navigator *navigator() const { return m_navigator; }
    // The named routes whose screens exist.
    static QHash<QString, Navigator::RouteBuilder> routeTable();
    static const QString initialRoute;

    // Texts of the first start record.
    static QString formatMeasure(double value);
    static QString screenText(const KvScreen &screen);
    static QString machineText(const KvScreen &screen);
    static QString windowTitle();

    // The window set-up once the window manager has it ready.
    static QCoro::Task<> setUpWindow(KvScreen screen);
    // The application's palette, font and locale, set as it starts.
    static void applyTheme();

Q_SIGNALS:
    // The start sequence ended; `completed` is false when a step failed.
    void startSequenceFinished(bool completed);

private:
    void build(QHash<QString, Navigator::RouteBuilder> routes);
    // True when no token was stored and this start obtained one.
    static QCoro::Task<bool> ensureAccessToken();
    static QCoro::Task<> fetchAppSetup();
    // The saved projects, the cart and the folders at start: report, backup,
    // clean-up and the two start records. A failure is recorded and ends
    // only this block.
    static QCoro::Task<> reportStart(QString screenText, QString machineText);

    Navigator *m_navigator = nullptr;
    bool m_started = false;
    bool m_startSequenceEnded = false;
    bool m_remaximizing = false;
    QElapsedTimer m_burst;
    int m_burstCount = 0;
};
