#pragma once

#include <QLabel>
#include <QPixmap>

// The picture above the login screen's welcome and inactive-account panels:
// an account figure with a "+" for a new registration, in the accent orange,
// drawn here so that it stays sharp at every pixel ratio.
class LoginPicture : public QLabel {
    Q_OBJECT
public:
    static constexpr int kHeight = 96;

    explicit LoginPicture(QWidget *parent = nullptr);

    // The picture `height` pixels high and as wide, at `devicePixelRatio`.
    static QPixmap draw(int height, qreal devicePixelRatio);
};
