#pragma once

#include <QWidget>

// Stands where the home screen goes until that screen exists: a plain view
// saying there is nothing to show yet.
class HomePlaceholder : public QWidget {
    Q_OBJECT
public:
    static const QString text;
    explicit HomePlaceholder(QWidget *parent = nullptr);
};
