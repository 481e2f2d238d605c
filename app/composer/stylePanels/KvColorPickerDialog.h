#pragma once

#include "widgets/KvModalDialog.h"

#include <QColor>
#include <QImage>
#include <QWidget>

#include <array>
#include <vector>

class AppButton;
class QAbstractButton;
class QGraphicsOpacityEffect;
class QLabel;
class QSlider;
class QStackedWidget;
class QVariantAnimation;

// The colour wheel of the picker: hue around the circle, saturation from the
// centre out, brightness from the slider beside it. A press or a drag picks
// the colour under the pointer.
class KvColorWheel : public QWidget {
    Q_OBJECT
public:
    explicit KvColorWheel(QWidget *parent = nullptr);

    QColor color() const { return QColor::fromHsvF(m_hue, m_saturation, m_value); }
    // Shows `color` (hue, saturation and brightness; alpha is not offered).
    void setColor(const QColor &color);
    void setValue(double value);
    double value() const { return m_value; }
    // The colour at a point of the widget, the brightness as it stands; none
    // outside the wheel.
    std::optional<QColor> colorAt(const QPointF &point) const;
    QPointF centre() const;
    double radius() const;

    QSize sizeHint() const override { return {220, 220}; }

Q_SIGNALS:
    void colorPicked(const QColor &color);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void pickAt(const QPointF &point);

    double m_hue = 0;
    double m_saturation = 0;
    double m_value = 0;
    QImage m_wheel; // hue and saturation at full brightness, remade on resize
};

// "Seleziona un colore": a card of 310 x 500 over the dimmed window with two
// pages, "Primari" (the primary colours, and the shades of the chosen one)
// and "Personalizzati" (a colour wheel with its brightness). Every change is
// announced at once; "Conferma" accepts, "Annulla" or a click outside the
// card rejects. It slides down from 200 pixels above its place while it
// fades in.
class KvColorPickerDialog : public KvModalDialog {
    Q_OBJECT
public:
    static inline const QString title = QStringLiteral("Seleziona un colore");
    static inline const QString primaryPage = QStringLiteral("Primari");
    static inline const QString customPage = QStringLiteral("Personalizzati");
    static constexpr QSize cardSize{310, 500};
    static constexpr int entranceRise = 200;
    static constexpr int entranceMs = 450;

    // One primary colour and its shades, lightest first; black and white
    // have none.
    struct Primary {
        QRgb color;
        std::vector<QRgb> shades;
    };
    static const std::vector<Primary> &primaries();

    KvColorPickerDialog(const QColor &initial, QWidget *context);

    QColor currentColor() const { return m_color; }
    // Shows and announces `color`, as a pick inside the dialog does.
    void setCurrentColor(const QColor &color);

    // The pieces, for tests.
    QAbstractButton *pageButton(int page) const { return m_pageButtons[size_t(page)]; }
    int currentPage() const;
    void showPage(int page);
    const std::vector<QAbstractButton *> &primaryButtons() const { return m_primaryButtons; }
    const std::vector<QAbstractButton *> &shadeButtons() const { return m_shadeButtons; }
    KvColorWheel *wheel() const { return m_wheel; }
    QSlider *brightness() const { return m_brightness; }
    AppButton *confirmButton() const { return m_confirm; }
    AppButton *cancelButton() const { return m_cancel; }
    QVariantAnimation *entrance() const { return m_entrance; }
    // How far above its place the card stands, and its opacity.
    int cardOffset() const { return m_offset; }
    double cardOpacity() const;

Q_SIGNALS:
    void currentColorChanged(const QColor &color);

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void buildPrimaryPage(QWidget *page);
    void buildCustomPage(QWidget *page);
    void choosePrimary(int index);
    // The wheel shows its own picks already.
    void pick(const QColor &color, bool fromWheel = false);
    void refresh();
    void placeCard();

    QColor m_color;
    int m_primary = -1;
    int m_offset = 0;
    std::array<QAbstractButton *, 2> m_pageButtons{};
    QStackedWidget *m_pages = nullptr;
    std::vector<QAbstractButton *> m_primaryButtons;
    std::vector<QAbstractButton *> m_shadeButtons;
    QWidget *m_shadeRow = nullptr;
    KvColorWheel *m_wheel = nullptr;
    QSlider *m_brightness = nullptr;
    QWidget *m_preview = nullptr;
    QLabel *m_hex = nullptr;
    AppButton *m_confirm = nullptr;
    AppButton *m_cancel = nullptr;
    QGraphicsOpacityEffect *m_fade = nullptr;
    QVariantAnimation *m_entrance = nullptr;
};
