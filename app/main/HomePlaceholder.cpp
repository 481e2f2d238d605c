/*
 * Shows one fixed text in the middle of an otherwise empty page: the label's layout cell takes the
 * whole height, and the alignment centres the label within it.
 */
#include "main/HomePlaceholder.h"

#include "screens/widgets/common/AppTypographyWidget.h"

#include <QVBoxLayout>

const QString HomePlaceholder::text = QStringLiteral("Kelvora Studio\nQui non c'è ancora nulla da mostrare.");

HomePlaceholder::HomePlaceholder(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("homePlaceholder"));
    auto *layout = new QVBoxLayout(this);
    AppTypographyOptions o;
    o.fontSize = 24;
    o.weight = QFont::Normal;
    o.selfAlign = Qt::AlignHCenter;
    layout->addWidget(new AppTypographyWidget(text, o, this), 1, Qt::AlignCenter);
}
