#pragma once

#include "screens/widgets/crop_fill/KvCropController.h"
#include "theme/KvGlyphs.h"

#include <QImage>
#include <QPointer>
#include <QRectF>
#include <QWidget>

#include <optional>

class AppButton;
class QDialog;
class QHBoxLayout;

// The interactive crop view: the image fitted inside, the outside of the
// crop darkened, a rule-of-thirds grid, and corner handles. Dragging inside
// the crop moves it; dragging a corner resizes it.
class KvCropView : public QWidget {
    Q_OBJECT
public:
    KvCropView(const QString &imagePath, KvCropController *controller, QWidget *parent = nullptr);

    QRectF imageRectOnScreen() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QPointF toImage(const QPointF &screen) const;
    QRectF toScreen(const QRectF &image) const;

    QImage m_image;
    KvCropController *m_controller = nullptr;
    int m_corner = -1;
    bool m_moving = false;
    QPointF m_last;
};

// The body of "Seleziona l'area da stampare": the crop view held to a ratio
// or free, "ANNULLA", white bands when the photo's shape differs from the
// ratio, shape presets when the caller allows them, and "Applica taglio".
// Every answer goes out through `result`: an area as fractions (left, top,
// right, bottom) or none.
class KvCropFill : public QWidget {
    Q_OBJECT
public:
    struct Args {
        bool bandsForcedOff = false;
        bool presetsAllowed = false;
        QString imagePath;
        double ratio = 0; // 0 and 999: a free shape
        double displayWidth = 0;
        double displayHeight = 0;
    };
    struct Preset {
        QString label;
        double ratio;
    };

    explicit KvCropFill(Args args, QWidget *parent = nullptr);

    // The controller's ratio for a dialog ratio: none for 0 and 999, else
    // the ratio rounded to three decimals.
    static std::optional<double> controllerRatio(double ratio);
    // White bands are offered when the shown shape differs from the ratio by
    // more than 0.03 and the caller does not forbid them.
    static bool showsWhiteBands(double displayWidth, double displayHeight, double ratio, bool bandsForcedOff);
    static const QList<Preset> &presets();
    // The crop a preset starts with, in image pixels (10 x 10 while the
    // image is not loaded).
    static QRectF presetRect(double ratio, std::optional<QSize> imageSize);

    KvCropController *controller() const { return m_controller; }
    double currentRatio() const { return m_ratio; }
    bool whiteBandsShown() const { return m_whiteBands; }
    // The buttons of the bottom row, by label (trimmed).
    AppButton *button(const QString &label) const;
    QList<AppButton *> buttons() const { return m_buttons; }

    void _finished();
    void _finishednocrop();
    void _updateCropRect(double ratio);

    // Opens the dialog over `context`; the dialog closes itself on an answer.
    static QDialog *open(QWidget *context, Args args, std::function<void(std::optional<QRectF>)> onResult);

Q_SIGNALS:
    void result(std::optional<QRectF> area);
    void closeRequested();

private:
    void build();
    void refresh();
    AppButton *getButton(QRgb colour, QRgb textColour, std::optional<KvGlyphs::Glyph> icon,
                         const std::function<void()> &action, const QString &label, double presetValue);

    Args m_args;
    double m_ratio = 0;
    bool m_whiteBands = false;
    KvCropController *m_controller = nullptr;
    KvCropView *m_view = nullptr;
    QHBoxLayout *m_row = nullptr;
    QList<AppButton *> m_buttons;
};
