#pragma once

#include <QCoro/QCoroTask>
#include <QString>

#include <functional>

class QDialog;
class QWidget;

// The usable screen size in logical pixels: 93 % of the full-screen size.
struct KvScreen {
    double width = 0;
    double height = 0;
};

struct KvMessageDialogOptions {
    // With a call-back the dialog asks "NO"/"SI"; "SI" calls it.
    std::function<void()> callBack;
    bool isHTML = false;
    // One "OK" only; with a call-back, "OK" calls it.
    bool onlyOk = false;
};

// App-wide helpers; never instantiated.
class StaticClass {
public:
    StaticClass() = delete;

    // Opens the app-wide message dialog and returns at once (the dialog is
    // returned so a caller may await QDialog::finished).
    static QDialog *kvMessageDialog(QWidget *context, const QString &title, const QString &text,
                                    KvMessageDialogOptions options = {});
    // Long texts: a scrolling body and one "OK".
    static QDialog *kvMessageDialogWithScroll(QWidget *context, const QString &title, const QString &text);

    // Measures the screen once at start: full screen on, read the size, wait,
    // full screen off. Where the platform gives no full-screen size the
    // screen's available size stands in.
    static QCoro::Task<KvScreen> getKvScreen();
    // The header bar's height: 10 % of the window's height.
    static double getHeightHeaderKV(QWidget *context);
};
