#pragma once

#include <QWidget>

#include <functional>

class KvElementPropertiesController;
class QLineEdit;
class QSlider;

// The left panel of an element's geometry and look: position and size in
// millimetres, rotation, opacity, brightness and contrast. Every value lives
// in the controller; refresh() shows them and hides the rows that do not
// apply.
class KvElementPropertiesPanel : public QWidget {
    Q_OBJECT
public:
    enum Row { Position, Size, Rotation, Opacity, Brightness, Contrast, RowCount };

    KvElementPropertiesPanel(KvElementPropertiesController *controller, int width, QWidget *parent = nullptr);
    ~KvElementPropertiesPanel() override;

    void refresh();

    QWidget *row(Row r) const { return m_rows[r]; }
    QLineEdit *xInput() const { return m_x; }
    QLineEdit *yInput() const { return m_y; }
    QLineEdit *lInput() const { return m_l; }
    QLineEdit *aInput() const { return m_a; }
    QLineEdit *rotationInput() const { return m_rotation; }
    QLineEdit *opacityInput() const { return m_opacity; }
    QLineEdit *brightnessInput() const { return m_brightness; }
    QLineEdit *contrastInput() const { return m_contrast; }
    QSlider *rotationSlider() const { return m_rotationSlider; }
    QSlider *opacitySlider() const { return m_opacitySlider; }
    QSlider *brightnessSlider() const { return m_brightnessSlider; }
    QSlider *contrastSlider() const { return m_contrastSlider; }

private:
    // Two rows of a millimetre input with minus and plus buttons.
    QWidget *millimetreRows(const QString &title, const QString (&labels)[2], QLineEdit *(&inputs)[2],
                            std::function<void(int which, int direction)> step,
                            std::function<void(int which, const QString &text)> commit);
    QWidget *getWidgetPosition();
    QWidget *getWidgetDimension();
    QWidget *getSliderRotation();
    QWidget *getSliderOpacity();
    QWidget *getSliderBrightness();
    QWidget *getSliderContrast();
    QList<QLineEdit *> inputs() const;

    KvElementPropertiesController *m_controller;
    QWidget *m_rows[RowCount] = {};
    QLineEdit *m_x = nullptr;
    QLineEdit *m_y = nullptr;
    QLineEdit *m_l = nullptr;
    QLineEdit *m_a = nullptr;
    QLineEdit *m_rotation = nullptr;
    QLineEdit *m_opacity = nullptr;
    QLineEdit *m_brightness = nullptr;
    QLineEdit *m_contrast = nullptr;
    QSlider *m_rotationSlider = nullptr;
    QSlider *m_opacitySlider = nullptr;
    QSlider *m_brightnessSlider = nullptr;
    QSlider *m_contrastSlider = nullptr;
};
