#pragma once

#include "platform/KvWindowInputHold.h"
#include "theme/AppColors.h"

#include <QColor>
#include <QDialog>
#include <QFont>
#include <QLabel>
#include <QPalette>
#include <QString>

// Small view pieces the editor's screens share.
namespace composerstyle {

inline QLabel *label(const QString &text, int size, int weight,
                     const QColor &color = AppColors::color(AppColors::textStrong))
{
    auto *l = new QLabel(text);
    QFont f = l->font();
    f.setPixelSize(size);
    f.setWeight(QFont::Weight(weight));
    l->setFont(f);
    QPalette pal = l->palette();
    pal.setColor(QPalette::WindowText, color);
    l->setPalette(pal);
    return l;
}

// Paints a widget's background in one flat colour.
inline void fill(QWidget *w, const QColor &color)
{
    w->setAutoFillBackground(true);
    QPalette pal = w->palette();
    pal.setColor(QPalette::Window, color);
    w->setPalette(pal);
}

// The thin grey upright line between groups of the editor's bars.
inline QWidget *divider(int height = 24)
{
    auto *line = new QWidget();
    line->setFixedSize(1, height);
    fill(line, AppColors::color(AppColors::border));
    return line;
}

// A dialog on white over `parent`, holding its input while it shows; not
// modal to Qt, so the window's close box still reaches the application.
inline QDialog *whiteDialog(QWidget *parent, const QString &objectName)
{
    auto *dialog = new QDialog(parent);
    dialog->setObjectName(objectName);
    kvHoldWindowWhileShown(dialog);
    dialog->setAutoFillBackground(true);
    QPalette pal = dialog->palette();
    pal.setColor(QPalette::Window, Qt::white);
    dialog->setPalette(pal);
    return dialog;
}

} // namespace composerstyle
