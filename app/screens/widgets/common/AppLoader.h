/*
 * Declares a spinner whose animation belongs to the widget and shares one angle with paintEvent,
 * so an extra repaint doesn't move the ring on.
 */
#pragma once

#include <QWidget>

class QVariantAnimation;

// A centred, indeterminate circular progress indicator filling its space.
class AppLoader : public QWidget {
    Q_OBJECT
public:
    explicit AppLoader(QWidget *parent = nullptr);
    QSize sizeHint() const override { return {48, 48}; }
    bool isSpinning() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QVariantAnimation *m_spin = nullptr;
    int m_angle = 0;
};
