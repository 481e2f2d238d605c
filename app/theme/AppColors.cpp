/*
 * Formats colours for style sheets with alpha as 0 to 255: 0x8A000000 gives "rgba(0,0,0,138)".
 */
#include "theme/AppColors.h"

#include <QString>

namespace AppColors {

QString css(const QColor &c)
{
    return QStringLiteral("rgba(%1,%2,%3,%4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alpha());
}

} // namespace AppColors
