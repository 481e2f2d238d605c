#pragma once

#include <QLabel>

// A short message at the bottom of the window ("Copiato"), gone by itself
// after a moment. A new message replaces the one showing.
class KvShortMessage : public QLabel {
    Q_OBJECT
public:
    static constexpr int kShownMs = 2500;

    static KvShortMessage *showMessage(QWidget *context, const QString &text);
    // The message showing over the window of `context`, if any.
    static KvShortMessage *current(QWidget *context);

private:
    KvShortMessage(const QString &text, QWidget *window);
    void place();
    bool eventFilter(QObject *watched, QEvent *event) override;
};
